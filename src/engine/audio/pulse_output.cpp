#include "engine/audio/pulse_output.h"

#include "engine/audio/audio_engine.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cstdint>

namespace {

constexpr std::size_t kFrameBytes = sizeof(float) * AudioEngine::kChannels;

bool contextReady(pa_context* context) { return pa_context_get_state(context) == PA_CONTEXT_READY; }
bool contextFailed(pa_context* context) { return !PA_CONTEXT_IS_GOOD(pa_context_get_state(context)); }
bool streamFailed(pa_stream* stream) { return !PA_STREAM_IS_GOOD(pa_stream_get_state(stream)); }

} // namespace

PulseOutput::PulseOutput(AudioEngine& engine)
    : LiveOutput(engine)
{
}

PulseOutput::~PulseOutput() { close(); }

bool PulseOutput::fail(const char* what)
{
    const int code = m_context != nullptr ? pa_context_errno(m_context) : PA_ERR_UNKNOWN;
    m_error = std::string(what) + ": " + (m_timedOut ? "the sound server did not answer" : pa_strerror(code));
    if (m_loop != nullptr)
        pa_threaded_mainloop_unlock(m_loop);
    close();
    return false;
}

// Waits, under the loop's lock, until ready() or failed() holds or the
// server has had kConnectTimeoutMs to answer. The state callbacks signal.
bool PulseOutput::waitUntilReady(bool (*ready)(PulseOutput&), bool (*failed)(PulseOutput&))
{
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(m_loop);
    timeval deadline {};
    pa_timeval_add(pa_gettimeofday(&deadline), pa_usec_t(kConnectTimeoutMs) * PA_USEC_PER_MSEC);
    m_timedOut = false;
    pa_time_event* timer = api->time_new(
        api, &deadline,
        [](pa_mainloop_api*, pa_time_event*, const timeval*, void* self) {
            auto* output = static_cast<PulseOutput*>(self);
            output->m_timedOut = true;
            pa_threaded_mainloop_signal(output->m_loop, 0);
        },
        this);
    bool ok = false;
    for (;;) {
        if (ready(*this)) {
            ok = true;
            break;
        }
        if (failed(*this) || m_timedOut)
            break;
        pa_threaded_mainloop_wait(m_loop);
    }
    api->time_free(timer);
    return ok;
}

bool PulseOutput::connect(int blockFrames)
{
    if (isOpen())
        return true;
    m_error.clear();
    m_lost.store(false);
    m_loop = pa_threaded_mainloop_new();
    if (m_loop == nullptr) {
        m_error = "no PulseAudio main loop";
        return false;
    }
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "GlimWaver");
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ICON_NAME, "glimwaver");
    pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "music");
    m_context = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(m_loop), "GlimWaver", properties);
    pa_proplist_free(properties);
    if (m_context == nullptr) {
        m_error = "no PulseAudio context";
        close();
        return false;
    }
    pa_context_set_state_callback(m_context, &PulseOutput::onContextState, this);
    // The thread the render runs on, named so that top and perf tell it apart.
    pa_threaded_mainloop_set_name(m_loop, "gw-sound");
    pa_threaded_mainloop_lock(m_loop);
    if (pa_threaded_mainloop_start(m_loop) < 0)
        return fail("the sound server's thread did not start");
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0
        || !waitUntilReady([](PulseOutput& self) { return contextReady(self.m_context); },
            [](PulseOutput& self) { return contextFailed(self.m_context); }))
        return fail("no sound server");

    const pa_sample_spec spec { PA_SAMPLE_FLOAT32NE, AudioEngine::kSampleRate, AudioEngine::kChannels };
    pa_channel_map channels {};
    pa_channel_map_init_stereo(&channels);
    m_stream = pa_stream_new(m_context, "Soundscape", &spec, &channels);
    if (m_stream == nullptr)
        return fail("the sound server refused the stream");
    pa_stream_set_state_callback(m_stream, &PulseOutput::onStreamState, this);
    pa_stream_set_write_callback(m_stream, &PulseOutput::onWrite, this);
    // Asked for a block at a time, with two and a half blocks in all in
    // front of the listener: the server keeps two in its queue and the
    // quarter block left over in the device, which it refills in that
    // quarter's steps rather than waking every few milliseconds. The
    // listener hears a change about two blocks after the render makes it.
    const auto block = static_cast<std::uint32_t>(std::clamp(blockFrames, 256, 32768) * kFrameBytes);
    pa_buffer_attr buffer {};
    buffer.maxlength = std::uint32_t(-1);
    buffer.tlength = 2 * block + block / 2;
    buffer.prebuf = std::uint32_t(-1);
    buffer.minreq = block;
    buffer.fragsize = std::uint32_t(-1);
    // The block asked for until the server says another.
    m_blockFrames = static_cast<int>(block / kFrameBytes);
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY);
    if (pa_stream_connect_playback(m_stream, nullptr, &buffer, flags, nullptr, nullptr) < 0
        || !waitUntilReady([](PulseOutput& self) { return pa_stream_get_state(self.m_stream) == PA_STREAM_READY; },
            [](PulseOutput& self) { return streamFailed(self.m_stream) || contextFailed(self.m_context); }))
        return fail("the sound server refused the stream");
    if (const pa_buffer_attr* given = pa_stream_get_buffer_attr(m_stream); given != nullptr && given->minreq >= kFrameBytes) {
        m_blockFrames = static_cast<int>(given->minreq / kFrameBytes);
    }
    pa_threaded_mainloop_unlock(m_loop);
    return true;
}

void PulseOutput::close()
{
    if (m_loop == nullptr)
        return;
    if (m_stream != nullptr || m_context != nullptr) {
        pa_threaded_mainloop_lock(m_loop);
        if (m_stream != nullptr) {
            pa_stream_set_write_callback(m_stream, nullptr, nullptr);
            pa_stream_set_state_callback(m_stream, nullptr, nullptr);
            pa_stream_disconnect(m_stream);
            pa_stream_unref(m_stream);
            m_stream = nullptr;
        }
        if (m_context != nullptr) {
            pa_context_set_state_callback(m_context, nullptr, nullptr);
            pa_context_disconnect(m_context);
            pa_context_unref(m_context);
            m_context = nullptr;
        }
        pa_threaded_mainloop_unlock(m_loop);
    }
    // The render has stopped for good once the loop's thread has.
    pa_threaded_mainloop_stop(m_loop);
    pa_threaded_mainloop_free(m_loop);
    m_loop = nullptr;
    stopRendering();
}

std::function<void(const std::function<void()>&)> PulseOutput::exclusiveRunner()
{
    return [loop = m_loop](const std::function<void()>& work) {
        pa_threaded_mainloop_lock(loop);
        work();
        pa_threaded_mainloop_unlock(loop);
    };
}

bool PulseOutput::checkLost()
{
    if (!isOpen() || !m_lost.load(std::memory_order_acquire))
        return false;
    m_error = "the sound server was lost";
    close();
    return true;
}

long long PulseOutput::latencyMicroseconds()
{
    if (!isOpen())
        return -1;
    pa_threaded_mainloop_lock(m_loop);
    // The stream asks for no timing updates of its own, which would wake
    // the audio thread: ask for one now and wait for it.
    pa_operation* update = pa_stream_update_timing_info(
        m_stream, [](pa_stream*, int, void* loop) { pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0); },
        m_loop);
    while (update != nullptr && pa_operation_get_state(update) == PA_OPERATION_RUNNING && !m_lost.load())
        pa_threaded_mainloop_wait(m_loop);
    if (update != nullptr)
        pa_operation_unref(update);
    pa_usec_t latency = 0;
    int negative = 0;
    const bool known = pa_stream_get_latency(m_stream, &latency, &negative) == 0;
    pa_threaded_mainloop_unlock(m_loop);
    return known ? (negative != 0 ? 0 : static_cast<long long>(latency)) : -1;
}

bool PulseOutput::setLostNotice(std::function<void()> notice)
{
    if (m_loop == nullptr) {
        m_lostNotice = std::move(notice);
        return true;
    }
    pa_threaded_mainloop_lock(m_loop);
    m_lostNotice = std::move(notice);
    // A loss before the notice was set is told now, so none goes unsaid.
    if (m_lost.load(std::memory_order_acquire) && m_lostNotice)
        m_lostNotice();
    pa_threaded_mainloop_unlock(m_loop);
    return true;
}

void PulseOutput::markLost()
{
    if (!m_lost.exchange(true, std::memory_order_acq_rel) && m_lostNotice)
        m_lostNotice();
}

void PulseOutput::onContextState(pa_context* context, void* self)
{
    auto* output = static_cast<PulseOutput*>(self);
    if (contextFailed(context))
        output->markLost();
    pa_threaded_mainloop_signal(output->m_loop, 0);
}

void PulseOutput::onStreamState(pa_stream* stream, void* self)
{
    auto* output = static_cast<PulseOutput*>(self);
    if (streamFailed(stream))
        output->markLost();
    pa_threaded_mainloop_signal(output->m_loop, 0);
}

// The stream waits for its first sound (the server starts playing once it
// has enough): what it asked for while connecting is given now, from the
// loop's thread, rather than when the server asks again a block later.
void PulseOutput::renderingStarted()
{
    pa_threaded_mainloop_lock(m_loop);
    pa_mainloop_api_once(
        pa_threaded_mainloop_get_api(m_loop),
        [](pa_mainloop_api*, void* self) {
            // Under the loop's lock; a stream closed meanwhile is gone.
            auto* output = static_cast<PulseOutput*>(self);
            if (output->m_stream == nullptr)
                return;
            const std::size_t bytes = pa_stream_writable_size(output->m_stream);
            if (bytes != std::size_t(-1))
                onWrite(output->m_stream, bytes, output);
        },
        this);
    pa_threaded_mainloop_unlock(m_loop);
}

// The loop's thread, with the loop's lock held: render each block straight
// into the server's buffer. Before start() nothing is written: the server's
// request waits, and renderingStarted() answers it with the engine's frames.
void PulseOutput::onWrite(pa_stream* stream, std::size_t bytes, void* self)
{
    auto* output = static_cast<PulseOutput*>(self);
    if (!output->isRendering())
        return;
    while (bytes >= kFrameBytes) {
        void* data = nullptr;
        std::size_t size = bytes;
        if (pa_stream_begin_write(stream, &data, &size) < 0 || data == nullptr)
            return;
        const std::size_t frames = std::min(size, bytes) / kFrameBytes;
        if (frames == 0) {
            pa_stream_cancel_write(stream);
            return;
        }
        output->renderOrSilence(static_cast<float*>(data), static_cast<int>(frames));
        if (pa_stream_write(stream, data, frames * kFrameBytes, nullptr, 0, PA_SEEK_RELATIVE) < 0)
            return;
        bytes -= frames * kFrameBytes;
    }
}
