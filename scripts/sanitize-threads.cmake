# Loaded by scripts/sanitize.sh into the ThreadSanitizer build (CMAKE_PROJECT_INCLUDE). Only the
# libraries whose code runs on more than one thread in the tests of that run are instrumented: the
# engine (render queue, page recordings and draws, document locks and stores, per-thread contexts,
# search workers), platform (window posting), app (language lookups from workers), the document
# view (the find worker, the view's render results), the panes (result views, the advanced search
# worker, the thumbnails pane), the start page's lists (thumbnail workers), print (the preview's
# and the print run's workers) and export (the page export's worker). The test programs and the
# other libraries are compiled exactly as in the ordinary build, so the compiler cache serves them;
# the sanitizer's runtime is linked into the test programs.
set(VOREL_TSAN_LIBRARIES vorel_platform vorel_engine vorel_app vorel_docview vorel_navpanes vorel_home vorel_print
                         vorel_export)
set(VOREL_TSAN_PROGRAMS test_engine test_docview test_navpanes test_home test_print test_export)

function(vorel_instrument_threads)
  foreach(target ${VOREL_TSAN_LIBRARIES})
    # As in the address-sanitizer build: GCC's warnings change under instrumentation.
    target_compile_options(${target} PRIVATE -fsanitize=thread -fno-omit-frame-pointer -Wno-error)
  endforeach()
  foreach(program ${VOREL_TSAN_PROGRAMS})
    target_link_options(${program} PRIVATE -fsanitize=thread)
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL vorel_instrument_threads)
