// The renderer's recording backend, built into the engine's test support so
// that engine tests can check what is registered and drawn. Engine tests
// include "render_recording.hpp".
#include "../../../render/tests/support/recording_backend.cpp"
