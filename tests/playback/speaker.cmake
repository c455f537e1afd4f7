# The speaker's sound tests play into the test command's sound server and read its null sink
# back, so nothing else may play meanwhile; the fail-over test runs sound servers of its own.
if(TARGET playback_speaker_sound)
    set_tests_properties(playback_speaker_sound PROPERTIES LABELS sound RUN_SERIAL TRUE)
endif()
if(TARGET playback_speaker_failover)
    set_tests_properties(playback_speaker_failover PROPERTIES LABELS sound RUN_SERIAL TRUE)
endif()
if(TARGET playback_speaker)
    # Paced in real time: keep it off a machine busy with other tests' timing.
    set_tests_properties(playback_speaker PROPERTIES LABELS sound)
endif()
