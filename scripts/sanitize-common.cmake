# Included by the sanitizers' project includes (scripts/sanitize-memory.cmake,
# scripts/sanitize-threads.cmake), which compile the libraries they instrument at -Og.

# The file stamp's hasher is compiled inline (XXH_INLINE_ALL), and its always-inline parts are
# passed by function pointer, which GCC at -Og does not inline through: an error, not a warning.
# Without the inline hints it compiles at any level, to the same results.
function(vorel_hasher_without_inline_hints)
  target_compile_definitions(vorel_document PRIVATE XXH_NO_INLINE_HINTS=1)
endfunction()
