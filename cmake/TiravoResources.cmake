# Embedded resources: our own SVG and PNG files from resources/, and the typefaces taken from
# Debian's font packages at build time (no font file is kept in the repository): Inter and M+ for
# the interface, DejaVu Sans for the music signs that neither of them has, DejaVu Sans Mono for the
# monospaced button texts.

set(TIRAVO_INTER_FONT "/usr/share/fonts/opentype/inter/Inter-SemiBold.otf" CACHE FILEPATH "Inter SemiBold")
set(TIRAVO_ROUNDED_FONT "/usr/share/fonts/opentype/mplus/Mplus1-Medium.otf" CACHE FILEPATH "Rounded typeface")
set(TIRAVO_MUSIC_SIGNS_FONT "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf" CACHE FILEPATH "Typeface of the music signs")
set(TIRAVO_MONOSPACED_FONT "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf" CACHE FILEPATH "Monospaced typeface")

foreach(font IN ITEMS TIRAVO_INTER_FONT TIRAVO_ROUNDED_FONT TIRAVO_MUSIC_SIGNS_FONT TIRAVO_MONOSPACED_FONT)
    if(NOT EXISTS "${${font}}")
        message(FATAL_ERROR "Font ${${font}} is missing: install fonts-inter, fonts-mplus and fonts-dejavu-core")
    endif()
endforeach()

# The embedded names are those the code addresses (BinaryData::InterSemiBoldslnt0_ttf, ...).
set(TIRAVO_FONT_DIR "${CMAKE_BINARY_DIR}/fonts")
configure_file("${TIRAVO_INTER_FONT}" "${TIRAVO_FONT_DIR}/InterSemiBoldslnt0.ttf" COPYONLY)
configure_file("${TIRAVO_ROUNDED_FONT}" "${TIRAVO_FONT_DIR}/MPLUSRounded1cMedium.ttf" COPYONLY)
configure_file("${TIRAVO_MUSIC_SIGNS_FONT}" "${TIRAVO_FONT_DIR}/DejaVuSans.ttf" COPYONLY)
configure_file("${TIRAVO_MONOSPACED_FONT}" "${TIRAVO_FONT_DIR}/DejaVuSansMono.ttf" COPYONLY)

file(GLOB_RECURSE TIRAVO_RESOURCE_FILES CONFIGURE_DEPENDS
    "${CMAKE_SOURCE_DIR}/resources/*.svg"
    "${CMAKE_SOURCE_DIR}/resources/*.png")

juce_add_binary_data(tiravo_resources
    HEADER_NAME BinaryData.h
    NAMESPACE BinaryData
    SOURCES
        ${TIRAVO_RESOURCE_FILES}
        "${TIRAVO_FONT_DIR}/InterSemiBoldslnt0.ttf"
        "${TIRAVO_FONT_DIR}/MPLUSRounded1cMedium.ttf"
        "${TIRAVO_FONT_DIR}/DejaVuSans.ttf"
        "${TIRAVO_FONT_DIR}/DejaVuSansMono.ttf")
set_target_properties(tiravo_resources PROPERTIES POSITION_INDEPENDENT_CODE ON)
