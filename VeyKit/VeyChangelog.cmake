# Carries an application's change log in its resources as ":/CHANGELOG.md" (read by WhatsNew).
include_guard(GLOBAL)
function(vey_add_changelog target file)
  get_filename_component(dir "${file}" DIRECTORY)
  qt_add_resources(${target} "${target}_changelog" PREFIX "/" BASE "${dir}" FILES "${file}")
endfunction()
