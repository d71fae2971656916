# The decoders and the display list: no cairo, so that the fuzz targets build them too.
set(ORBA_RENDER_DECODE_SOURCES
    ${ORBA_RENDER_DIR}/builds.cpp
    ${ORBA_RENDER_DIR}/canon_decoder.cpp
    ${ORBA_RENDER_DIR}/composer.cpp
    ${ORBA_RENDER_DIR}/display_list.cpp
    ${ORBA_RENDER_DIR}/iso6429_syntax.cpp
    ${ORBA_RENDER_DIR}/pcl_decoder.cpp
    ${ORBA_RENDER_DIR}/pcl_syntax.cpp)
