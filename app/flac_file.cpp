/*
 * Encodes interleaved 16-bit stereo into FLAC with libFLAC's stream encoder, writing to a
 * descriptor that the caller opened and still has to close. The constructor stores tags and cover,
 * applies the settings and starts the encoder; write() then takes the blocks of frames in order
 * and finish() completes the file. A constructor failure shows up as false from the next write()
 * or finish(), because the first failure is kept and blocks further work. The callbacks leave the
 * system's error code in ioError, which the reports prefer to the encoder's own state.
 */
#include "app/flac_file.h"

#include <FLAC/metadata.h>
#include <FLAC/stream_encoder.h>

#include <cerrno>
#include <cstring>
#include <unistd.h>

// Owns the three libFLAC objects. The encoder keeps pointers to the metadata blocks without
// copying them, so the stream has to be deleted before the comments and the picture.
struct FlacWriter::Encoder {
    FLAC__StreamEncoder* stream = nullptr;
    FLAC__StreamMetadata* comments = nullptr;
    FLAC__StreamMetadata* picture = nullptr;

    ~Encoder() {
        // Deleting an unfinished encoder finishes it, writing through the callbacks: the file
        // descriptor must outlive the writer, and the caller removes an abandoned file.
        if (stream != nullptr) FLAC__stream_encoder_delete(stream);
        if (comments != nullptr) FLAC__metadata_object_delete(comments);
        if (picture != nullptr) FLAC__metadata_object_delete(picture);
    }
};

struct FlacCallbacks {
    static FLAC__StreamEncoderWriteStatus write(const FLAC__StreamEncoder*, const FLAC__byte buffer[],
                                                size_t bytes, uint32_t, uint32_t, void* client) {
        auto* self = static_cast<FlacWriter*>(client);
        // write() may take only part of the buffer: if 4096 of 10000 bytes go out, the loop comes
        // back for the other 5904. A signal that interrupts the call just repeats it.
        while (bytes > 0) {
            const ssize_t n = ::write(self->fd, buffer, bytes);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                // A result of zero sets no errno, so ENOSPC is recorded in its place. An earlier
                // error is kept, being nearer the cause.
                if (self->ioError == 0) self->ioError = n < 0 ? errno : ENOSPC;
                return FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
            }
            buffer += n;
            bytes -= static_cast<size_t>(n);
        }
        return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
    }

    // libFLAC seeks back when finishing to fill in the stream header, whose totals and checksum
    // are known only then, so the descriptor must be seekable.
    static FLAC__StreamEncoderSeekStatus seek(const FLAC__StreamEncoder*, FLAC__uint64 offset, void* client) {
        auto* self = static_cast<FlacWriter*>(client);
        if (::lseek(self->fd, static_cast<off_t>(offset), SEEK_SET) < 0) {
            if (self->ioError == 0) self->ioError = errno;
            return FLAC__STREAM_ENCODER_SEEK_STATUS_ERROR;
        }
        return FLAC__STREAM_ENCODER_SEEK_STATUS_OK;
    }

    static FLAC__StreamEncoderTellStatus tell(const FLAC__StreamEncoder*, FLAC__uint64* offset, void* client) {
        auto* self = static_cast<FlacWriter*>(client);
        // Moving by 0 from the current position reads the offset without changing it.
        const off_t at = ::lseek(self->fd, 0, SEEK_CUR);
        if (at < 0) {
            if (self->ioError == 0) self->ioError = errno;
            return FLAC__STREAM_ENCODER_TELL_STATUS_ERROR;
        }
        *offset = static_cast<FLAC__uint64>(at);
        return FLAC__STREAM_ENCODER_TELL_STATUS_OK;
    }
};

FlacWriter::FlacWriter(int file, int rate, std::uint64_t totalFrames, const FlacTags& tags)
    : fd(file), encoder(new Encoder) {
    Encoder& e = *encoder;
    e.stream = FLAC__stream_encoder_new();
    e.comments = FLAC__metadata_object_new(FLAC__METADATA_TYPE_VORBIS_COMMENT);
    if (e.stream == nullptr || e.comments == nullptr) {
        fail("out of memory");
        return;
    }
    for (const auto& [name, value] : tags.comments) {
        FLAC__StreamMetadata_VorbisComment_Entry entry;
        // The entry's text is allocated here, and copy=false hands it to the comment block, which
        // frees it later. A name or value that Vorbis comments do not allow, such as text that is
        // not valid UTF-8, fails here.
        if (!FLAC__metadata_object_vorbiscomment_entry_from_name_value_pair(&entry, name.c_str(), value.c_str()) ||
            !FLAC__metadata_object_vorbiscomment_append_comment(e.comments, entry, /*copy=*/false)) {
            fail("the tag " + name + " cannot be stored");
            return;
        }
    }
    FLAC__StreamMetadata* blocks[2] = {e.comments, nullptr};
    unsigned blockCount = 1;
    if (!tags.coverPng.empty()) {
        e.picture = FLAC__metadata_object_new(FLAC__METADATA_TYPE_PICTURE);
        if (e.picture == nullptr) {
            fail("out of memory");
            return;
        }
        // The setters take non-const pointers, hence the writable arrays. Passing true makes
        // libFLAC copy the data, so the picture does not depend on `tags` after the constructor.
        static char mime[] = "image/png";
        static FLAC__byte description[] = "Cover";
        e.picture->data.picture.type = FLAC__STREAM_METADATA_PICTURE_TYPE_FRONT_COVER;
        e.picture->data.picture.width = tags.coverWidth;
        e.picture->data.picture.height = tags.coverHeight;
        e.picture->data.picture.depth = 32;
        if (!FLAC__metadata_object_picture_set_mime_type(e.picture, mime, true) ||
            !FLAC__metadata_object_picture_set_description(e.picture, description, true) ||
            !FLAC__metadata_object_picture_set_data(e.picture, const_cast<FLAC__byte*>(tags.coverPng.data()),
                                                    static_cast<FLAC__uint32>(tags.coverPng.size()), true)) {
            fail("the cover picture cannot be stored");
            return;
        }
        blocks[blockCount++] = e.picture;
    }
    // Settings are accepted only before the stream is initialised, and the chain stops at the
    // first refusal. The total counts frames, not single samples.
    bool set = FLAC__stream_encoder_set_channels(e.stream, 2) &&
               FLAC__stream_encoder_set_bits_per_sample(e.stream, 16) &&
               FLAC__stream_encoder_set_sample_rate(e.stream, static_cast<uint32_t>(rate)) &&
               FLAC__stream_encoder_set_compression_level(e.stream, 5) &&
               FLAC__stream_encoder_set_total_samples_estimate(e.stream, totalFrames) &&
               FLAC__stream_encoder_set_metadata(e.stream, blocks, blockCount);
    if (!set) {
        fail("the encoder refuses its settings");
        return;
    }
    // Starting already writes the signature and metadata through the callbacks, so a disk error
    // can surface here. The encoder keeps `this` for later callbacks, so the writer must stay at
    // its address.
    const FLAC__StreamEncoderInitStatus status = FLAC__stream_encoder_init_stream(
        e.stream, FlacCallbacks::write, FlacCallbacks::seek, FlacCallbacks::tell, nullptr, this);
    if (status != FLAC__STREAM_ENCODER_INIT_STATUS_OK) {
        if (ioError != 0) fail(std::strerror(ioError));
        else fail(std::string("the encoder does not start: ") + FLAC__StreamEncoderInitStatusString[status]);
        return;
    }
}

FlacWriter::~FlacWriter() { delete encoder; }

// Returns false so that callers can report and leave in one statement.
bool FlacWriter::fail(std::string what) {
    if (failure.empty()) failure = std::move(what);
    return false;
}

bool FlacWriter::write(const std::int16_t* frames, std::size_t count) {
    if (!failure.empty()) return false;
    // libFLAC takes each sample as a 32-bit integer, so both channels are widened first: 512
    // frames become 1024 values, while the encoder is still told 512.
    wide.assign(frames, frames + 2 * count);
    if (FLAC__stream_encoder_process_interleaved(encoder->stream, wide.data(), static_cast<uint32_t>(count)))
        return true;
    if (ioError != 0) return fail(std::strerror(ioError));
    return fail(std::string("encoding failed: ") +
                FLAC__stream_encoder_get_resolved_state_string(encoder->stream));
}

// Encodes the samples still buffered and updates the header, so it must run before the descriptor
// is closed.
bool FlacWriter::finish() {
    if (!failure.empty()) return false;
    if (FLAC__stream_encoder_finish(encoder->stream)) return true;
    if (ioError != 0) return fail(std::strerror(ioError));
    return fail("encoding failed at the end");
}
