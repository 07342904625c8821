/*
 * Declares the two automation objects through which callers reach a document's frames. The
 * collection finds or makes a frame and hands out an object for it, which shares the document
 * reference and watches the engine's frame without owning it. Getters and setters come in pairs
 * that pass a pointer to the FrameSettings member they stand for to one common reader and one
 * common writer.
 */
#pragma once

#include "platform/com/dispatch_object.h"

#include <QPointer>
#include <QTextFrame>
#include <span>

namespace wordserver {

class Document;
// Used below just in pointer-to-member types, for which a declaration is enough.
struct FrameSettings;

// The document's frames, counted from 1 in document order.
class Frames final : public com::DispatchObject<Frames> {
public:
    explicit Frames(com::ComPtr<Document> document);
    ~Frames() override;

    static std::span<const Binding> bindings();

    com::Variant item(com::Arguments& arguments);
    com::Variant count(com::Arguments& arguments);
    com::Variant add(com::Arguments& arguments);

private:
    com::ComPtr<Document> document_;
};

// A frame: its measures in points, kept exactly as set.
class Frame final : public com::DispatchObject<Frame> {
public:
    Frame(com::ComPtr<Document> document, QTextFrame* frame);
    ~Frame() override;

    static std::span<const Binding> bindings();

    com::Variant height(com::Arguments& arguments);
    void putHeight(com::Arguments& arguments);
    com::Variant width(com::Arguments& arguments);
    void putWidth(com::Arguments& arguments);
    com::Variant verticalPosition(com::Arguments& arguments);
    void putVerticalPosition(com::Arguments& arguments);
    com::Variant horizontalPosition(com::Arguments& arguments);
    void putHorizontalPosition(com::Arguments& arguments);
    com::Variant horizontalDistanceFromText(com::Arguments& arguments);
    void putHorizontalDistanceFromText(com::Arguments& arguments);
    com::Variant verticalDistanceFromText(com::Arguments& arguments);
    void putVerticalDistanceFromText(com::Arguments& arguments);
    com::Variant select(com::Arguments& arguments);
    com::Variant range(com::Arguments& arguments);

private:
    // Throws std::runtime_error once the frame is gone.
    QTextFrame& frame() const;
    com::Variant read(double FrameSettings::*measure) const;
    // `smallest` is the lowest value accepted, in points.
    void change(com::Arguments& arguments, double FrameSettings::*measure, double smallest);

    com::ComPtr<Document> document_;
    // Becomes null by itself when Qt destroys the frame.
    QPointer<QTextFrame> frame_;
};

} // namespace wordserver
