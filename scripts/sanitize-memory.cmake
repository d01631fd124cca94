# Loaded by scripts/sanitize.sh into the AddressSanitizer build (CMAKE_PROJECT_INCLUDE). Only the
# code where memory faults live is instrumented: the engine (every byte of a PDF passes through
# it), the document and its view (pages, tiles and caches that workers fill), the start page's file
# lists (thumbnails made on workers, the records file), the readers of the online services' replies
# and of the update description. The test programs and the other libraries are
# compiled exactly as in the main build, so the compiler cache serves them; the sanitizers' runtime
# is linked into the test programs, so it watches every allocation.
# -Og: the instrumented code takes GCC's optimiser about twice as long as plain code, and at -Og
# these libraries compile in two thirds of -O1's time (the engine's largest batch 74 s against
# 120 s) while their tests run as fast within a few per cent (their time goes to the PDF library,
# the toolkit and the checkers, which are not instrumented).
set(VOREL_ASAN_FLAGS -Og -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
set(VOREL_ASAN_TARGETS vorel_engine vorel_document vorel_docview vorel_home)
set(VOREL_ASAN_SOURCES ${CMAKE_SOURCE_DIR}/online/TranslationReply.cpp ${CMAKE_SOURCE_DIR}/online/UpdateManifest.cpp)

include(${CMAKE_CURRENT_LIST_DIR}/sanitize-common.cmake)

function(vorel_instrument_memory)
  foreach(target ${VOREL_ASAN_TARGETS})
    # Instrumentation changes what GCC's flow analysis sees: its warnings here are reported, not
    # fatal. The main build holds the code to no warnings.
    target_compile_options(${target} PRIVATE ${VOREL_ASAN_FLAGS} -Wno-error)
  endforeach()
  vorel_hasher_without_inline_hints()
  set_source_files_properties(${VOREL_ASAN_SOURCES} TARGET_DIRECTORY vorel_online
                              PROPERTIES COMPILE_OPTIONS "${VOREL_ASAN_FLAGS};-Wno-error")
  # Every test program links the sanitizers' runtime: most of them link an instrumented library,
  # and one that does without the runtime does not link at all.
  get_property(tests DIRECTORY ${CMAKE_SOURCE_DIR}/tests PROPERTY BUILDSYSTEM_TARGETS)
  list(FILTER tests INCLUDE REGEX "^test_")
  foreach(program ${tests})
    target_link_options(${program} PRIVATE -fsanitize=address,undefined)
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL vorel_instrument_memory)
