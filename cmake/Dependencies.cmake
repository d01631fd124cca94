# Third-party libraries, all from Debian packages (scripts/install-deps.sh).
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets PrintSupport Network Svg Test)
# moc reads our classes with our own include folders only (cmake/moc-own-includes.sh.in; every
# target is given it once all are defined).
get_target_property(VOREL_MOC Qt6::moc IMPORTED_LOCATION)
configure_file(${CMAKE_CURRENT_LIST_DIR}/moc-own-includes.sh.in ${CMAKE_BINARY_DIR}/moc-own-includes.sh @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
find_package(PkgConfig REQUIRED)
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(JSONCPP REQUIRED IMPORTED_TARGET jsoncpp)
pkg_check_modules(PUGIXML REQUIRED IMPORTED_TARGET pugixml)
pkg_check_modules(QPDF REQUIRED IMPORTED_TARGET libqpdf)
pkg_check_modules(LIBJPEG REQUIRED IMPORTED_TARGET libjpeg)
pkg_check_modules(GIFLIB REQUIRED IMPORTED_TARGET libgif)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
pkg_check_modules(HBSUBSET REQUIRED IMPORTED_TARGET harfbuzz-subset)
pkg_check_modules(LIBSECRET REQUIRED IMPORTED_TARGET libsecret-1)
# xxhash is compiled into the file that uses it (XXH_INLINE_ALL): its header only, no library.
pkg_check_modules(XXHASH REQUIRED libxxhash>=0.8)
add_library(xxhash::inline INTERFACE IMPORTED)
set_target_properties(xxhash::inline PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${XXHASH_INCLUDE_DIRS}")

# Debian's mupdf.pc is incomplete: name every library the static archive needs.
pkg_check_modules(MUPDF_DEPS REQUIRED IMPORTED_TARGET
  freetype2 harfbuzz libopenjp2 jbig2dec libjpeg zlib gumbo mujs)
find_path(MUPDF_INCLUDE_DIR mupdf/fitz.h REQUIRED)
find_library(MUPDF_LIB NAMES libmupdf.a mupdf REQUIRED)
find_library(MUPDF_THIRD_LIB NAMES libmupdf-third.a mupdf-third REQUIRED)
add_library(mupdf::mupdf STATIC IMPORTED)
set_target_properties(mupdf::mupdf PROPERTIES
  IMPORTED_LOCATION "${MUPDF_LIB}"
  INTERFACE_INCLUDE_DIRECTORIES "${MUPDF_INCLUDE_DIR}"
  INTERFACE_LINK_LIBRARIES "${MUPDF_THIRD_LIB};PkgConfig::MUPDF_DEPS")

find_package(GTest)
find_package(benchmark)
