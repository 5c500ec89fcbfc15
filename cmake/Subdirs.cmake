# Adds every direct subfolder of the current source folder that has a
# CMakeLists.txt, in name order (each subsystem owns its own folder).
function(mavo_add_subfolders)
    file(GLOB entries RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
    list(SORT entries)
    foreach(e ${entries})
        if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${e}
           AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${e}/CMakeLists.txt)
            add_subdirectory(${e})
        endif()
    endforeach()
endfunction()
