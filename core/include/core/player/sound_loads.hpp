#pragma once
// The loads behind AVM1's Sound.loadSound and AS3's Sound.load: one task
// each, fetched with the data-load purpose, that keeps its sound alive while
// it runs and, once the whole body arrived (a sound is never streamed),
// registers it with the audio backend as one MP3 sound, attaches it to the
// sound (which starts the plays asked for meanwhile), reads its ID3 tag and
// tells the script: AVM1 through onID3 and onLoad, AS3 through "open",
// "progress", "id3" and "complete", or "ioError". Neither makes a record in
// the load table.
#include "core/avm1/object.hpp"
#include "core/avm2/sound_object.hpp"
#include "core/loader/collect_response.hpp"
#include "core/loader/task.hpp"
#include "core/runtime/backend/navigator.hpp"

namespace kestrune {
struct UpdateContext;
}

namespace kestrune::sound_loads {

// `sound` carries an AVM1 Sound record; `streaming` is loadSound's flag.
loader::LoaderTask spawn_sound_loader(UpdateContext& context, avm1::Object sound, Request request, bool streaming);
loader::LoaderTask spawn_avm2_sound_loader(UpdateContext& context, avm2::SoundObject sound, Request request);

// onLoad(true) after onID3 when the body registered, onLoad(false)
// otherwise; then a streaming sound starts, whatever the outcome. The task's
// error is only that of the start.
loader::TaskResult deliver_avm1(UpdateContext& context, avm1::Object sound, bool streaming,
                                const loader::CollectResult& result);
// Late data for a sound set meanwhile is dropped. A body the backend
// refuses leaves the sound loading; the script hears "ioError" #2032 as for
// a failed fetch, and the task ends with InvalidSound.
loader::TaskResult deliver_avm2(UpdateContext& context, avm2::SoundObject sound, const loader::CollectResult& result);

}  // namespace kestrune::sound_loads
