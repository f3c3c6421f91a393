# SPDX-License-Identifier: MIT
# banner_image.cpp and application_icon.cpp take the pixels straight from the two files, so the
# build stops here if either is not laid out as they read it.

# The little-endian field of the given size at the given offset of a file, as a number.
function(krt40_file_field file offset size result)
    file(READ ${file} bytes OFFSET ${offset} LIMIT ${size} HEX)
    set(value 0)
    math(EXPR last "${size} - 1")
    foreach(i RANGE ${last} 0 -1)
        math(EXPR at "${i} * 2")
        string(SUBSTRING ${bytes} ${at} 2 byte)
        math(EXPR value "${value} * 256 + 0x${byte}")
    endforeach()
    set(${result} ${value} PARENT_SCOPE)
endfunction()

# The banner: an uncompressed, bottom-up Windows bitmap of 24 bits per pixel.
set(banner ${PROJECT_SOURCE_DIR}/resources/banner.bmp)
file(SIZE ${banner} banner_size)
krt40_file_field(${banner} 0 2 magic)
krt40_file_field(${banner} 10 4 pixels_at)
krt40_file_field(${banner} 18 4 width)
krt40_file_field(${banner} 22 4 height)
krt40_file_field(${banner} 28 2 bits)
krt40_file_field(${banner} 30 4 compression)
math(EXPR pixels_end "${pixels_at} + (${width} * 3 + 3) / 4 * 4 * ${height}")
if(NOT magic EQUAL 0x4D42 OR NOT bits EQUAL 24 OR NOT compression EQUAL 0
   OR height GREATER_EQUAL 2147483648 OR pixels_end GREATER banner_size)
    message(FATAL_ERROR "resources/banner.bmp must be an uncompressed bottom-up bitmap of "
                        "24 bits per pixel (see app/qt/banner_image.cpp)")
endif()

# The icon: one image of 32 x 32 pixels in 16 colours, uncompressed, with its mask.
set(icon ${PROJECT_SOURCE_DIR}/resources/krt40-ip.ico)
file(SIZE ${icon} icon_size)
krt40_file_field(${icon} 2 2 type)
krt40_file_field(${icon} 4 2 images)
krt40_file_field(${icon} 18 4 bitmap_at)
krt40_file_field(${icon} ${bitmap_at} 4 header_size)
math(EXPR at "${bitmap_at} + 4")
krt40_file_field(${icon} ${at} 4 width)
math(EXPR at "${bitmap_at} + 8")
krt40_file_field(${icon} ${at} 4 height)
math(EXPR at "${bitmap_at} + 14")
krt40_file_field(${icon} ${at} 2 bits)
math(EXPR at "${bitmap_at} + 16")
krt40_file_field(${icon} ${at} 4 compression)
math(EXPR icon_end "${bitmap_at} + ${header_size} + 16 * 4 + 32 * 16 + 32 * 4")
if(NOT type EQUAL 1 OR NOT images EQUAL 1 OR NOT width EQUAL 32 OR NOT height EQUAL 64
   OR NOT bits EQUAL 4 OR NOT compression EQUAL 0 OR icon_end GREATER icon_size)
    message(FATAL_ERROR "resources/krt40-ip.ico must hold one 32 x 32 image of 16 colours "
                        "with its mask (see app/qt/application_icon.cpp)")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${banner} ${icon})
