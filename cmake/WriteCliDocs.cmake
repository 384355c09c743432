# Writes plumo-cli's man page and shell completions into OUT, from the program itself.
# cmake -DCLI=path/to/plumo-cli -DOUT=folder -P WriteCliDocs.cmake
file(MAKE_DIRECTORY ${OUT})
foreach(pair "--man;plumo-cli.1" "--completion;bash;plumo-cli.bash" "--completion;zsh;_plumo-cli"
             "--completion;fish;plumo-cli.fish")
  list(POP_BACK pair name)
  execute_process(COMMAND ${CLI} ${pair} OUTPUT_FILE ${OUT}/${name} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${CLI} ${pair} failed: ${status}")
  endif()
endforeach()
