#pragma once

#include <QImage>
#include <memory>
#include <string_view>

namespace vcl {

// A picture read from a file: it knows its size once loaded and gives its
// bitmap when first asked for it.
class Graphic {
public:
    virtual ~Graphic() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    // Fails with the reader's message when the data cannot be decoded.
    virtual const QImage& bitmap() = 0;
};

// What a picture holder holds: nothing, or one graphic.
class Picture {
public:
    // Loads a file, the reader chosen by the file's extension. Fails with a
    // message naming the file and the system's reason when it cannot be
    // read, or with the reader's message; the picture held before is kept
    // on failure.
    void loadFromFile(std::string_view fileName);

    bool isEmpty() const { return graphic_ == nullptr; }
    int width() const;
    int height() const;
    // The graphic held, or null.
    Graphic* graphic() const { return graphic_.get(); }

private:
    std::unique_ptr<Graphic> graphic_;
};

} // namespace vcl
