# fuzz_skype_notification: arbitrary lines as Skype's notifications, into the whole handler.
#   fuzz_skype_notification -max_total_time=60 CORPUS_DIR
get_target_property(KOLM_SKYPE_LIB_DIR kolm_middleware_skype SOURCE_DIR)
kolm_fuzz_target(NAME fuzz_skype_notification SOURCES fuzz_skype_notification.cpp
  INCLUDES ${KOLM_SKYPE_LIB_DIR} LIBS kolm_middleware_skype kolm_platform_fake kolm_shared)
