# Helpers that turn the source folders into libraries and test programs, and keep the layers.
#
# The layers, bottom to top, are listed once in the top CMakeLists.txt (VOREL_LAYERS). Each
# subsystem folder has its own CMakeLists.txt that calls vorel_library() and names the libraries
# it uses directly (DEPENDS). A library may use a library of a lower layer, or of its own layer
# when it declares so and no cycle results; never one above. Each library compiles against an
# include root that holds only its own folder and the folders it may use, and links only what it
# declares, so a wrong-way include fails to compile and a wrong-way call fails to link.
# tests/layering checks the same rule over the sources.

# The warnings of the project's own code (third-party headers come in as system headers and stay
# quiet); with VOREL_WERROR (the default) each one fails the build, so none accumulate.
option(VOREL_WERROR "Fail the build on a warning in the project's own code" ON)
set(VOREL_WARNINGS -Wall -Wextra -Wshadow -Woverloaded-virtual -Wno-unused-parameter -Wno-missing-field-initializers)
if(VOREL_WERROR)
  list(APPEND VOREL_WARNINGS -Werror)
endif()
# A unity batch includes each source as a header, where GCC flags a named type that holds a
# file-local one: a warning about the batch, not about the code.
if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND VOREL_WARNINGS -Wno-subobject-linkage)
endif()
set(VOREL_INCLUDE_ROOTS ${CMAKE_BINARY_DIR}/include)
set(VOREL_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)

# The layer index of a library folder, or -1 when it is in no layer.
function(vorel_layer_of name out)
  set(index 0)
  foreach(layer ${VOREL_LAYERS})
    string(REPLACE " " ";" members "${layer}")
    if(name IN_LIST members)
      set(${out} ${index} PARENT_SCOPE)
      return()
    endif()
    math(EXPR index "${index} + 1")
  endforeach()
  set(${out} -1 PARENT_SCOPE)
endfunction()

# vorel_library(<name> [DEPENDS <library folders>...] [PUBLIC <targets>...] [PRIVATE <targets>...])
# Builds the static library vorel_<name> from every .cpp and .h below the calling folder.
# DEPENDS: the subsystem libraries this one uses directly. PUBLIC: third-party targets its headers
# expose. PRIVATE: third-party targets only its sources use.
function(vorel_library name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "DEPENDS;PUBLIC;PRIVATE")
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  if(NOT folder STREQUAL name)
    message(FATAL_ERROR "vorel_library(${name}) must be declared in ${name}/CMakeLists.txt")
  endif()
  vorel_layer_of(${name} layer)
  if(layer LESS 0)
    message(FATAL_ERROR "${name}/ is in no layer: add it to VOREL_LAYERS in the top CMakeLists.txt")
  endif()
  foreach(dep ${ARG_DEPENDS})
    vorel_layer_of(${dep} dep_layer)
    if(dep_layer LESS 0 OR dep STREQUAL name)
      message(FATAL_ERROR "${name}/CMakeLists.txt: '${dep}' is not a library it can depend on")
    endif()
    if(dep_layer GREATER layer)
      message(FATAL_ERROR "${name}/CMakeLists.txt: '${dep}' is in a layer above '${name}'")
    endif()
  endforeach()

  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(vorel_${name} STATIC ${sources})
  target_compile_options(vorel_${name} PRIVATE ${VOREL_WARNINGS})
  target_include_directories(vorel_${name} PRIVATE ${VOREL_INCLUDE_ROOTS}/${name} ${VOREL_GENERATED_DIR})
  foreach(dep ${ARG_DEPENDS})
    target_link_libraries(vorel_${name} PUBLIC vorel_${dep})
  endforeach()
  target_link_libraries(vorel_${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
  if(TARGET vorel_resource_ids)
    add_dependencies(vorel_${name} vorel_resource_ids)
  endif()

  set_property(GLOBAL APPEND PROPERTY VOREL_LIBRARY_NAMES ${name})
  set_property(GLOBAL PROPERTY VOREL_DEPENDS_${name} "${ARG_DEPENDS}")
endfunction()

# vorel_module(<library> <name> SOURCES <files>... [PRIVATE <third-party targets>...])
# Moves `files` out of vorel_<library> into the shared module vorel_<library>_<name>.so, built into
# bin/ beside the program and loaded on first use (platform/ProgramModule.h), so the third-party
# libraries only it needs are not mapped at start. The module holds nothing else of the program:
# it is reached through an interface object and links only the toolkit's core and its PRIVATE
# targets (-z defs fails the link of a module that calls into the program). Whatever builds the
# library builds the module.
function(vorel_module library name)
  cmake_parse_arguments(PARSE_ARGV 2 ARG "" "" "SOURCES;PRIVATE")
  set(module vorel_${library}_${name})
  list(TRANSFORM ARG_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  get_target_property(sources vorel_${library} SOURCES)
  list(REMOVE_ITEM sources ${ARG_SOURCES})
  set_property(TARGET vorel_${library} PROPERTY SOURCES ${sources})
  add_library(${module} MODULE ${ARG_SOURCES})
  set_target_properties(${module} PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin
                                             CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_compile_options(${module} PRIVATE ${VOREL_WARNINGS})
  target_include_directories(${module} PRIVATE ${VOREL_INCLUDE_ROOTS}/${library} ${VOREL_GENERATED_DIR})
  target_link_libraries(${module} PRIVATE Qt6::Core ${ARG_PRIVATE})
  target_link_options(${module} PRIVATE LINKER:-z,defs)
  add_dependencies(vorel_${library} ${module})
endfunction()

# The libraries `name` may use: those it declares and, through them, everything below.
# Fails on a cycle among libraries of one layer.
function(vorel_library_closure name out)
  set(result "")
  get_property(deps GLOBAL PROPERTY VOREL_DEPENDS_${name})
  set(todo ${deps})
  while(todo)
    list(POP_FRONT todo dep)
    if(dep STREQUAL name)
      message(FATAL_ERROR "Library '${name}' depends on itself through its declared dependencies")
    endif()
    if(dep IN_LIST result)
      continue()
    endif()
    list(APPEND result ${dep})
    get_property(more GLOBAL PROPERTY VOREL_DEPENDS_${dep})
    list(APPEND todo ${more})
  endwhile()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Makes the include root `root` with a link to each of `folders` in the source tree.
function(vorel_make_include_root root)
  file(REMOVE_RECURSE ${VOREL_INCLUDE_ROOTS}/${root})
  file(MAKE_DIRECTORY ${VOREL_INCLUDE_ROOTS}/${root})
  foreach(folder ${ARGN})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${VOREL_INCLUDE_ROOTS}/${root}/${folder} SYMBOLIC)
  endforeach()
endfunction()

# Adds every library folder present, in layer order, then builds each one's include root. A folder
# with sources but without its CMakeLists.txt is an error, so no library escapes the rule.
function(vorel_add_libraries)
  foreach(layer ${VOREL_LAYERS})
    string(REPLACE " " ";" members "${layer}")
    foreach(name ${members})
      if(EXISTS ${CMAKE_SOURCE_DIR}/${name}/CMakeLists.txt)
        add_subdirectory(${name})
      else()
        file(GLOB_RECURSE stray ${CMAKE_SOURCE_DIR}/${name}/*.cpp)
        if(stray)
          message(FATAL_ERROR "${name}/ has sources but no CMakeLists.txt: add one that calls "
                              "vorel_library(${name} DEPENDS <the libraries it uses>)")
        endif()
      endif()
    endforeach()
  endforeach()

  get_property(names GLOBAL PROPERTY VOREL_LIBRARY_NAMES)
  foreach(name ${names})
    vorel_library_closure(${name} allowed)
    vorel_make_include_root(${name} ${name} ${allowed})
  endforeach()
  vorel_make_include_root(all ${names} program)
  vorel_make_include_root(tests tests)
  set(VOREL_LIBRARY_NAMES ${names} PARENT_SCOPE)
endfunction()

# The dynamic loader looks each symbol up through a program's libraries in the order the program
# names them: the toolkit and the C++ and C libraries, where most lookups end, are named first.
# (As link options they come before every library on the command line, where the link order of
# the libraries would put the toolkit after the program's own. The C and maths libraries are named
# by their files: `-lc` and `-lm` are link scripts whose libraries the linker names last.)
function(vorel_link_runtime_first target)
  target_link_options(${target} PRIVATE LINKER:--push-state,--no-as-needed $<TARGET_LINKER_FILE:Qt6::Widgets>
                      $<TARGET_LINKER_FILE:Qt6::Gui> $<TARGET_LINKER_FILE:Qt6::Core> -lstdc++ -l:libm.so.6 -l:libc.so.6
                      LINKER:--pop-state)
endfunction()

# Links a program or test that sits on top of the library `top`: it sees and links that library
# and those below it, nothing above.
function(vorel_link_upto target top)
  vorel_link_runtime_first(${target})
  target_link_libraries(${target} PRIVATE vorel_${top})
  if(TARGET vorel_resources)
    target_link_libraries(${target} PRIVATE vorel_resources)
  endif()
  target_include_directories(${target} PRIVATE ${VOREL_INCLUDE_ROOTS}/${top} ${VOREL_GENERATED_DIR})
  target_compile_options(${target} PRIVATE ${VOREL_WARNINGS})
endfunction()

# Links a target that sees the whole program: every library and program/.
function(vorel_link_all target)
  vorel_link_runtime_first(${target})
  get_property(names GLOBAL PROPERTY VOREL_LIBRARY_NAMES)
  list(REVERSE names)
  foreach(name ${names})
    target_link_libraries(${target} PRIVATE vorel_${name})
  endforeach()
  if(TARGET vorel_resources)
    target_link_libraries(${target} PRIVATE vorel_resources)
  endif()
  target_include_directories(${target} PRIVATE ${VOREL_INCLUDE_ROOTS}/all ${VOREL_GENERATED_DIR})
  target_compile_options(${target} PRIVATE ${VOREL_WARNINGS})
endfunction()
