# Loaded by scripts/sanitize.sh into the ThreadSanitizer build (CMAKE_PROJECT_INCLUDE). Only the
# libraries whose code runs on more than one thread in the tests of that run are instrumented: the
# engine (render queue, page recordings and draws, document locks and stores, per-thread contexts,
# search workers), platform (window posting), app (language lookups from workers), the document
# (page operations, undo and saves while workers hold or wait for the engine's document), the
# document view (the find worker, the view's render results and update handlers), the panes (result
# views, the advanced search worker, the thumbnails pane), the start page's lists (thumbnail
# workers), print (the preview's and the print run's workers) and export (the page export's
# worker). The test programs and the other libraries are compiled exactly as in the ordinary build,
# so the compiler cache serves them; the sanitizer's runtime is linked into the test programs.
# A test program joins the run by its name here and its filter in scripts/sanitize.sh.
set(VOREL_TSAN_LIBRARIES vorel_platform vorel_engine vorel_app vorel_document vorel_docview vorel_navpanes vorel_home
                         vorel_print vorel_export)
set(VOREL_TSAN_PROGRAMS test_engine test_document test_docview test_navpanes test_home test_print test_export)
# -Og, as in the address-sanitizer build: the instrumented libraries compile in three quarters of the
# time, and the threads' tests take their time in waits and the libraries not instrumented.
set(VOREL_TSAN_FLAGS -Og -fsanitize=thread -fno-omit-frame-pointer)

include(${CMAKE_CURRENT_LIST_DIR}/sanitize-common.cmake)

function(vorel_instrument_threads)
  foreach(target ${VOREL_TSAN_LIBRARIES})
    # As in the address-sanitizer build: GCC's warnings change under instrumentation.
    target_compile_options(${target} PRIVATE ${VOREL_TSAN_FLAGS} -Wno-error)
  endforeach()
  vorel_hasher_without_inline_hints()
  # What the toolkit hands between threads, told to the sanitizer (tests/sanitizers/ToolkitHandOffs.cpp),
  # and the stage's self-check: a program holding a race of each kind the sanitizer must report.
  add_library(vorel_tsan_handoffs OBJECT ${CMAKE_SOURCE_DIR}/tests/sanitizers/ToolkitHandOffs.cpp)
  target_link_libraries(vorel_tsan_handoffs PRIVATE Qt6::Core)
  target_compile_options(vorel_tsan_handoffs PRIVATE ${VOREL_TSAN_FLAGS})
  add_executable(tsan_racy_cases ${CMAKE_SOURCE_DIR}/tests/sanitizers/RacyCases.cpp)
  target_link_libraries(tsan_racy_cases PRIVATE Qt6::Core)
  target_compile_options(tsan_racy_cases PRIVATE ${VOREL_TSAN_FLAGS})
  foreach(program ${VOREL_TSAN_PROGRAMS} tsan_racy_cases)
    # Link options come before the program's own objects: the hand-overs' object is linked first,
    # so its copies of shared inline code are the ones the linker keeps.
    target_link_options(${program} PRIVATE -fsanitize=thread $<TARGET_OBJECTS:vorel_tsan_handoffs>)
    target_link_libraries(${program} PRIVATE ${CMAKE_DL_LIBS})
    add_dependencies(${program} vorel_tsan_handoffs)
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL vorel_instrument_threads)
