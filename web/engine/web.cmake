# The engine for the browser, built by Emscripten from the same sources as the native programs
# (with the tablebase stub: a page has no table files): vexa-threads.js for a cross-origin isolated
# page (shared memory, POSIX threads on Web Workers) and vexa-single.js for any other page (one
# thread; ASYNCIFY lets a blocking read and the search's poll give the event loop its turn).
# Both are modules made by a factory (MODULARIZE) that web/vexa-worker.js loads in a Web Worker.
# The page's review of a game (web/engine/web_review.cpp) is the tools' own: their analysis,
# judgement and PGN writer (tools/review/) over the book tool's PGN and SAN readers.
set(VEXA_WEB_COMMON_FLAGS -O3 -fexceptions)
set(VEXA_WEB_LINK_FLAGS
  -sMODULARIZE=1 -sENVIRONMENT=worker -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728
  -sMAXIMUM_MEMORY=4GB -sEXIT_RUNTIME=1 -sEXPORTED_FUNCTIONS=_main,_vexa_web_post,_vexa_web_review
  -sEXPORTED_RUNTIME_METHODS=ccall -sDISABLE_EXCEPTION_CATCHING=0 -sINCOMING_MODULE_JS_API=[locateFile,mainScriptUrlOrBlob,printErr,print,onExit,onAbort]
  -sFILESYSTEM=1)

# vexa_web(NAME EXPORT_NAME COMPILE_FLAGS... LINK: LINK_FLAGS...)
function(vexa_web name export_name)
  cmake_parse_arguments(PARSE_ARGV 2 web "" "" "COMPILE;LINK")
  add_library(vexa_${name} STATIC ${VEXA_SOURCES})
  target_include_directories(vexa_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src PRIVATE ${VEXA_GENERATED_DIR})
  target_compile_options(vexa_${name} PUBLIC ${VEXA_WARNINGS} ${VEXA_WEB_COMMON_FLAGS} ${web_COMPILE})
  target_compile_definitions(vexa_${name} PUBLIC VEXA_WEB=1)
  file(GLOB review_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/review/*.cpp)
  add_executable(vexa-${name} ${CMAKE_SOURCE_DIR}/web/engine/web_main.cpp ${CMAKE_SOURCE_DIR}/web/engine/web_review.cpp
    ${review_sources} ${CMAKE_SOURCE_DIR}/tools/book/pgn.cpp ${CMAKE_SOURCE_DIR}/tools/book/san.cpp
    ${CMAKE_SOURCE_DIR}/tools/tool_args.cpp)
  target_include_directories(vexa-${name} PRIVATE ${CMAKE_SOURCE_DIR}/tools)
  target_link_libraries(vexa-${name} PRIVATE vexa_${name})
  target_link_options(vexa-${name} PRIVATE ${VEXA_WEB_COMMON_FLAGS} ${web_COMPILE} ${VEXA_WEB_LINK_FLAGS}
    -sEXPORT_NAME=${export_name} ${web_LINK})
  set_target_properties(vexa-${name} PROPERTIES SUFFIX ".js")
endfunction()

vexa_web(threads VexaThreads COMPILE -pthread
  LINK -sPROXY_TO_PTHREAD=1 -sPTHREAD_POOL_SIZE=2 -sUSE_PTHREADS=1)
vexa_web(single VexaSingle COMPILE
  LINK -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=1048576 -sTOTAL_STACK=16777216)
