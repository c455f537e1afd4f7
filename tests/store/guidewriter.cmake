# The purge of ended guide entries is checked across the daylight-saving changes of one zone.
set_property(TEST store_guidewriter APPEND PROPERTY ENVIRONMENT TZ=Europe/Berlin)
