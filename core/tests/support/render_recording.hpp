#pragma once
// RecordingRenderBackend and dump_command_list for engine tests.
#include "../../../render/tests/support/render/recording_backend.hpp"
