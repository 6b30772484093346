# Aravis 0.8 (GigE Vision / USB3 Vision cameras). Its pkg-config file asks for libusb's, which
# the runtime packages do not bring; find the header and library by hand, GLib through
# pkg-config.
find_path(ARAVIS_INCLUDE_DIR arv.h PATH_SUFFIXES aravis-0.8 REQUIRED)
find_library(ARAVIS_LIBRARY aravis-0.8 REQUIRED)
pkg_check_modules(ARAVIS_GLIB REQUIRED IMPORTED_TARGET glib-2.0 gobject-2.0 gio-2.0)
if(NOT TARGET Aravis::aravis)
    add_library(Aravis::aravis UNKNOWN IMPORTED)
    set_target_properties(Aravis::aravis PROPERTIES
        IMPORTED_LOCATION "${ARAVIS_LIBRARY}"
        INTERFACE_INCLUDE_DIRECTORIES "${ARAVIS_INCLUDE_DIR}"
        INTERFACE_LINK_LIBRARIES PkgConfig::ARAVIS_GLIB)
endif()
