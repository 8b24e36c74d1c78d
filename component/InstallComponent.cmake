# Copies the Pellow5 module into the user component folder,
# ${XDG_DATA_HOME:-~/.local/share}/QuickTime/Components, read from the environment at install time.
if(DEFINED ENV{XDG_DATA_HOME} AND IS_ABSOLUTE "$ENV{XDG_DATA_HOME}")
    set(data "$ENV{XDG_DATA_HOME}")
elseif(DEFINED ENV{HOME} AND NOT "$ENV{HOME}" STREQUAL "")
    set(data "$ENV{HOME}/.local/share")
else()
    message(FATAL_ERROR "Neither XDG_DATA_HOME nor HOME is set: no user component folder")
endif()
set(folder "${data}/QuickTime/Components")
file(MAKE_DIRECTORY "${folder}")
get_filename_component(name "${MODULE}" NAME)
# Copy to a temporary name and rename, so that a host loading components meanwhile never maps a
# half-written file.
file(COPY_FILE "${MODULE}" "${folder}/.${name}.partial")
file(RENAME "${folder}/.${name}.partial" "${folder}/${name}")
message(STATUS "Installed ${folder}/${name}")
