# Libraries of orvenda_core and its tests, one line per need.
list(APPEND ORV_CORE_LIBS orvenda_platform_base)
list(APPEND ORV_CORE_LIBS orvenda_platform_ui)
