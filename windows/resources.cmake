# SPDX-License-Identifier: GPL-3.0-or-later
# Gives a Windows executable the program's icon and a version resource.
function(wistrel_windows_resources target description)
    set(RC_NAME ${target})
    set(RC_FILE ${target}.exe)
    set(RC_DESCRIPTION "${description}")
    set(RC_ICON_FILE ${PROJECT_SOURCE_DIR}/data/icons/wistrel.ico)
    set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
    configure_file(${PROJECT_SOURCE_DIR}/windows/resources.rc.in ${rc} @ONLY)
    target_sources(${target} PRIVATE ${rc})
    set_property(SOURCE ${rc} APPEND PROPERTY OBJECT_DEPENDS ${RC_ICON_FILE})
endfunction()
