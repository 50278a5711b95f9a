/*
 * Builds a zip archive in a libzip memory buffer and copies its finished bytes into a string; the
 * one-entry form wraps the list form.
 */
#include "support/zip_bytes.h"

#include <zip.h>

#include <cstdio>

std::string ZipOf(const std::vector<std::pair<const char*, std::string>>& entries) {
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, &err);
    // The extra reference keeps the buffer alive after zip_close releases the archive's hold, so
    // its bytes can still be read.
    zip_source_keep(out);
    zip_t* z = zip_open_from_source(out, ZIP_TRUNCATE, &err);
    for (const auto& [name, content] : entries)
        zip_file_add(z, name, zip_source_buffer(z, content.data(), content.size(), 0),
                     ZIP_FL_OVERWRITE);
    // Closing writes the whole archive into the buffer.
    zip_close(z);
    zip_source_open(out);
    // Seeking to the end gives the archive's size.
    zip_source_seek(out, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(out);
    zip_source_seek(out, 0, SEEK_SET);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    zip_source_read(out, bytes.data(), static_cast<zip_uint64_t>(size));
    zip_source_close(out);
    zip_source_free(out);
    zip_error_fini(&err);
    return bytes;
}

std::string ZipOf(const char* entry, const std::string& content) {
    return ZipOf({{entry, content}});
}
