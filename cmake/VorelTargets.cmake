# Helpers that turn the source folders into libraries and test programs.

set(VOREL_WARNINGS -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)
set(VOREL_LIBRARIES "" CACHE INTERNAL "")

# One static library per subsystem folder, from every .cpp below it.
function(vorel_subsystem name)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/${name}/*.cpp ${CMAKE_SOURCE_DIR}/${name}/*.h)
  list(FILTER sources INCLUDE REGEX "\\.cpp$|\\.h$")
  set(has_cpp FALSE)
  foreach(f ${sources})
    if(f MATCHES "\\.cpp$")
      set(has_cpp TRUE)
    endif()
  endforeach()
  if(NOT has_cpp)
    return()
  endif()
  add_library(vorel_${name} STATIC ${sources})
  target_include_directories(vorel_${name} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
  target_compile_options(vorel_${name} PRIVATE ${VOREL_WARNINGS})
  target_link_libraries(vorel_${name} PUBLIC
    Qt6::Core Qt6::Gui Qt6::Widgets Qt6::PrintSupport Qt6::Network Qt6::Svg Threads::Threads)
  if(name STREQUAL "engine")
    target_link_libraries(vorel_${name} PRIVATE mupdf::mupdf PkgConfig::PUGIXML PkgConfig::QPDF PkgConfig::FONTCONFIG)
  endif()
  target_link_libraries(vorel_${name} PRIVATE PkgConfig::JSONCPP CURL::libcurl PkgConfig::PUGIXML)
  set(VOREL_LIBRARIES ${VOREL_LIBRARIES} vorel_${name} CACHE INTERNAL "")
endfunction()

# Links the subsystem libraries up to and including the layer of `top` (bottom to top, in the
# order they are declared), so a test of a low layer builds without the layers above it.
function(vorel_link_upto target top)
  set(libs "")
  foreach(lib ${VOREL_LIBRARIES})
    list(APPEND libs ${lib})
    if(lib STREQUAL "vorel_${top}")
      break()
    endif()
  endforeach()
  string(JOIN "," joined ${libs})
  if(joined)
    target_link_libraries(${target} PRIVATE "$<LINK_GROUP:RESCAN,${joined}>")
  endif()
  target_link_libraries(${target} PRIVATE
    mupdf::mupdf PkgConfig::QPDF PkgConfig::JSONCPP PkgConfig::PUGIXML PkgConfig::FONTCONFIG CURL::libcurl
    Qt6::Widgets Qt6::PrintSupport Qt6::Network Qt6::Svg Threads::Threads)
  if(TARGET vorel_resources)
    target_link_libraries(${target} PRIVATE vorel_resources)
  endif()
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
  target_compile_options(${target} PRIVATE ${VOREL_WARNINGS})
endfunction()

# Links every subsystem library into a program. The subsystems call each other through
# registered interfaces, so the linker may need to revisit the archives.
function(vorel_link_all target)
  string(JOIN "," libs ${VOREL_LIBRARIES})
  target_link_libraries(${target} PRIVATE "$<LINK_GROUP:RESCAN,${libs}>"
    mupdf::mupdf PkgConfig::QPDF PkgConfig::JSONCPP PkgConfig::PUGIXML PkgConfig::FONTCONFIG CURL::libcurl
    Qt6::Widgets Qt6::PrintSupport Qt6::Network Qt6::Svg Threads::Threads)
  if(TARGET vorel_resources)
    target_link_libraries(${target} PRIVATE vorel_resources)
  endif()
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
  target_compile_options(${target} PRIVATE ${VOREL_WARNINGS})
endfunction()
