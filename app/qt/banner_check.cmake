# SPDX-License-Identifier: MIT
# banner_image.cpp takes the banner's pixels straight from the bitmap, which must therefore be
# an uncompressed, bottom-up Windows bitmap of 24 bits per pixel, its pixel rows all in the file.
set(banner ${PROJECT_SOURCE_DIR}/resources/banner.bmp)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${banner})
file(SIZE ${banner} banner_size)
file(READ ${banner} banner_header LIMIT 54 HEX)

# The little-endian field of the given size at the given offset, as a number.
function(krt40_banner_field offset size result)
    math(EXPR hex_offset "${offset} * 2")
    set(value 0)
    math(EXPR last "${size} - 1")
    foreach(i RANGE ${last} 0 -1)
        math(EXPR at "${hex_offset} + ${i} * 2")
        string(SUBSTRING ${banner_header} ${at} 2 byte)
        math(EXPR value "${value} * 256 + 0x${byte}")
    endforeach()
    set(${result} ${value} PARENT_SCOPE)
endfunction()

string(SUBSTRING "${banner_header}" 0 4 magic)
krt40_banner_field(10 4 pixels_at)
krt40_banner_field(18 4 width)
krt40_banner_field(22 4 height)
krt40_banner_field(28 2 bits)
krt40_banner_field(30 4 compression)
math(EXPR stride "(${width} * 3 + 3) / 4 * 4")
math(EXPR pixels_end "${pixels_at} + ${stride} * ${height}")
if(NOT magic STREQUAL "424d" OR NOT bits EQUAL 24 OR NOT compression EQUAL 0
   OR height GREATER_EQUAL 2147483648 OR pixels_end GREATER banner_size)
    message(FATAL_ERROR "resources/banner.bmp must be an uncompressed bottom-up bitmap of "
                        "24 bits per pixel (see app/qt/banner_image.cpp)")
endif()
