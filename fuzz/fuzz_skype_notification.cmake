# fuzz_skype_notification: arbitrary lines as Skype's notifications, into the whole handler.
#   fuzz_skype_notification -max_total_time=60 CORPUS_DIR
get_target_property(KOLM_SKYPE_LIB_DIR kolm_middleware_skype SOURCE_DIR)
set(KOLM_SKYPE_MODEL_SOURCES
  ${KOLM_SKYPE_LIB_DIR}/skype/skype_model.cpp
  ${KOLM_SKYPE_LIB_DIR}/skype/skype_notification.cpp
  ${KOLM_SKYPE_LIB_DIR}/core/settings_mirror.cpp
  ${KOLM_SKYPE_LIB_DIR}/skype/call_history_writer.cpp
  ${KOLM_SKYPE_LIB_DIR}/skype/skype_ringer.cpp)

kolm_fuzz_target(NAME fuzz_skype_notification SOURCES fuzz_skype_notification.cpp ${KOLM_SKYPE_MODEL_SOURCES}
  INCLUDES ${KOLM_SKYPE_LIB_DIR} LIBS kolm_platform_fake kolm_shared)
