# Libraries of orvenda_core and its tests, one line per need: ORV_CORE_LIBS
# for what core headers expose, ORV_CORE_PRIVATE_LIBS for the rest.
list(APPEND ORV_CORE_LIBS orvenda_platform_base)
list(APPEND ORV_CORE_LIBS orvenda_platform_db)
list(APPEND ORV_CORE_TEST_LIBS orvenda_platform_db_testing)
list(APPEND ORV_CORE_TEST_LIBS orvenda_schema_testing)
list(APPEND ORV_CORE_LIBS orvenda_platform_component)
list(APPEND ORV_CORE_LIBS orvenda_platform_ui)
list(APPEND ORV_CORE_LIBS orvenda_platform_os)
list(APPEND ORV_CORE_TEST_LIBS orvenda_platform_os)
find_package(Qt6 REQUIRED COMPONENTS Widgets Test)
list(APPEND ORV_CORE_TEST_LIBS Qt6::Widgets Qt6::Test)
list(APPEND ORV_CORE_PRIVATE_LIBS orvenda_platform_data)
list(APPEND ORV_CORE_TEST_LIBS orvenda_platform_data)
