# Loaded by scripts/sanitize.sh into the ThreadSanitizer build (CMAKE_PROJECT_INCLUDE). Only the
# libraries whose code runs on more than one thread in the search and thumbnail tests, and their
# test programs, are instrumented: the engine (search workers, document locks, per-thread
# contexts), platform (window posting), app (language lookups from workers), the panes (the result
# views and the advanced search worker) and the start page's lists (thumbnail workers). The other libraries are compiled exactly as in the ordinary build, so
# the compiler cache serves them; their code only runs on the window's thread here.
set(VOREL_TSAN_TARGETS vorel_platform vorel_engine vorel_app vorel_navpanes vorel_home test_navpanes test_home)

function(vorel_instrument_threads)
  foreach(target ${VOREL_TSAN_TARGETS})
    target_compile_options(${target} PRIVATE -fsanitize=thread -fno-omit-frame-pointer)
  endforeach()
  target_link_options(test_navpanes PRIVATE -fsanitize=thread)
  target_link_options(test_home PRIVATE -fsanitize=thread)
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL vorel_instrument_threads)
