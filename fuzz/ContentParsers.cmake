# The sources of the table and per-match parsers (with the two helpers they use), for the fuzz
# targets: they compile these instead of linking the `content` library, whose engine side does not
# build with the fuzz preset's compiler; the parsers need none of it.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
set(GAME_CONTENT_PARSER_SOURCES
    ${CMAKE_SOURCE_DIR}/client/content/TableText.cpp
    ${CMAKE_SOURCE_DIR}/client/content/RowColumns.cpp
    ${CMAKE_SOURCE_DIR}/client/content/RefRowsCharacters.cpp
    ${CMAKE_SOURCE_DIR}/client/content/RefRowsConfig.cpp
    ${CMAKE_SOURCE_DIR}/client/content/RefRowsWorld.cpp
    ${CMAKE_SOURCE_DIR}/client/content/CReferenceManager.cpp
    ${CMAKE_SOURCE_DIR}/client/content/CFileCompressor.cpp
    ${CMAKE_SOURCE_DIR}/client/content/InGameRows.cpp
    ${CMAKE_SOURCE_DIR}/client/content/CInGameData.cpp
    ${CMAKE_SOURCE_DIR}/client/foundation/Encryption.cpp
    ${CMAKE_SOURCE_DIR}/platform/content/ContentPath.cpp)
set(GAME_CONTENT_PARSER_DEPS net_engine bytes PkgConfig::LIBZIP)
