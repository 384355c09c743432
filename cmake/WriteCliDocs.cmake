# Writes plumo-cli's man pages (English in man/man1, French in man/fr/man1) and shell completions
# (English) into OUT, from the program itself.
# cmake -DCLI=path/to/plumo-cli -DOUT=folder -P WriteCliDocs.cmake
file(MAKE_DIRECTORY ${OUT}/man/man1 ${OUT}/man/fr/man1)
foreach(pair "C.UTF-8;--man;man/man1/plumo-cli.1" "fr_FR.UTF-8;--man;man/fr/man1/plumo-cli.1"
             "C.UTF-8;--completion;bash;plumo-cli.bash" "C.UTF-8;--completion;zsh;_plumo-cli"
             "C.UTF-8;--completion;fish;plumo-cli.fish")
  list(POP_BACK pair name)
  list(POP_FRONT pair lang)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env LANG=${lang} LANGUAGE= LC_ALL= LC_MESSAGES=
                          ${CLI} ${pair}
                  OUTPUT_FILE ${OUT}/${name} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${CLI} ${pair} failed: ${status}")
  endif()
endforeach()
