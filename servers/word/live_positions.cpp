#include "servers/word/live_positions.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <algorithm>
#include <utility>

namespace wordserver {

namespace {

// Holds a document's table as a child of the document, so that it is found
// again from the document and told of each of its edits.
class PositionsHolder : public QObject {
public:
    explicit PositionsHolder(QTextDocument& document)
        : QObject(&document), positions(std::make_shared<LivePositions>(document)) {
        setObjectName(name());
    }
    static QString name() { return QStringLiteral("quenlow-live-positions"); }

    std::shared_ptr<LivePositions> positions;
};

// One part of an edit, in the positions from before the edit: `removed`
// characters at `position` replaced by `added`.
struct Part {
    int position;
    int removed;
    int added;
};

// The parts that turn `before` into `after` with the fewest characters
// removed and added, in order; empty when that takes more than `most`.
std::vector<Part> differences(QStringView before, QStringView after, int most) {
    const int n = static_cast<int>(before.size());
    const int m = static_cast<int>(after.size());
    // The furthest point reached on each diagonal after each count of
    // differences, kept to walk back the way taken.
    std::vector<std::vector<int>> reached;
    std::vector<int> furthest(static_cast<std::size_t>(2 * most + 3), 0);
    const int middle = most + 1;
    int found = -1;
    for (int d = 0; d <= most && found < 0; ++d) {
        for (int k = -d; k <= d; k += 2) {
            int x = (k == -d || (k != d && furthest[middle + k - 1] < furthest[middle + k + 1]))
                        ? furthest[middle + k + 1]
                        : furthest[middle + k - 1] + 1;
            int y = x - k;
            while (x < n && y < m && before[x] == after[y])
                ++x, ++y;
            furthest[middle + k] = x;
            if (x >= n && y >= m) {
                found = d;
                break;
            }
        }
        reached.push_back(furthest);
    }
    if (found < 0)
        return {};
    // Walking back gives each removal and addition of one character, at its
    // position before the edit; those that touch are joined into parts.
    std::vector<std::pair<int, bool>> steps;
    int x = n;
    int y = m;
    for (int d = found; d > 0; --d) {
        const std::vector<int>& previous = reached[static_cast<std::size_t>(d - 1)];
        const int k = x - y;
        const bool addition = k == -d || (k != d && previous[middle + k - 1] < previous[middle + k + 1]);
        const int previousK = addition ? k + 1 : k - 1;
        x = previous[middle + previousK];
        y = x - previousK;
        steps.emplace_back(x, addition);
    }
    std::vector<Part> parts;
    for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
        const auto [at, addition] = *step;
        if (parts.empty() || parts.back().position + parts.back().removed != at)
            parts.push_back({at, 0, 0});
        (addition ? parts.back().added : parts.back().removed) += 1;
    }
    return parts;
}

// The characters from `from` to `to`, all inside `block`, appended to
// `result`, read where the document keeps them: a piece of which much is
// read is copied whole, once; of another only its characters are looked up.
void appendCharacters(QString& result, const QTextDocument& document, const QTextBlock& block, int from,
                      int to) {
    for (auto piece = block.begin(); !piece.atEnd(); ++piece) {
        const QTextFragment fragment = piece.fragment();
        const int begin = std::max(from, fragment.position());
        const int finish = std::min(to, fragment.position() + fragment.length());
        if (fragment.position() >= to)
            break;
        if (begin >= finish)
            continue;
        if ((finish - begin) * 8 < fragment.length()) {
            for (int position = begin; position < finish; ++position)
                result += document.characterAt(position);
        } else {
            result += QStringView(fragment.text()).mid(begin - fragment.position(), finish - begin);
        }
    }
}

} // namespace

QString engineCharacters(const QTextDocument& document, int start, int end) {
    QString result;
    if (start >= end)
        return result;
    result.reserve(end - start);
    // Never through a cursor: placing one lays out its whole paragraph. A
    // short stretch is read a character at a time, each found in a few
    // steps, paragraph ends as the engine holds them included.
    constexpr int SHORT_STRETCH = 256;
    if (end - start <= SHORT_STRETCH) {
        for (int position = start; position < end; ++position)
            result += document.characterAt(position);
        return result;
    }
    for (QTextBlock block = document.findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        const int blockStart = block.position();
        const int separator = blockStart + block.length() - 1;
        const int from = std::max(start, blockStart);
        const int to = std::min(end, separator);
        if (from < to)
            appendCharacters(result, document, block, from, to);
        if (separator >= start && separator < end)
            result += document.characterAt(separator);
    }
    return result;
}

LivePositions::ToldEdit::ToldEdit(QTextDocument& document)
    : positions_(LivePositions::of(document)), was_(std::exchange(positions_->told_, true)) {}

LivePositions::ToldEdit::~ToldEdit() {
    positions_->told_ = was_;
}

void LivePositions::ToldEdit::done(int position, int removed, int added) {
    positions_->change(position, removed, added);
    if (positions_->watching_ && positions_->document_)
        positions_->characters_.replace(position, removed,
                                        engineCharacters(*positions_->document_, position, position + added));
}

LivePositions::LivePositions(QTextDocument& document) : document_(&document) {}

std::shared_ptr<LivePositions> LivePositions::of(QTextDocument& document) {
    auto* holder = static_cast<PositionsHolder*>(
        document.findChild<QObject*>(PositionsHolder::name(), Qt::FindDirectChildrenOnly));
    if (!holder) {
        holder = new PositionsHolder(document);
        LivePositions* positions = holder->positions.get();
        // The stretch is told only while the document has a layout, before
        // the change itself.
        QObject::connect(&document, &QTextDocument::contentsChange, holder,
                         [positions](int position, int removed, int added) {
                             positions->stretchChanged(position, removed, added);
                         });
        QObject::connect(&document, &QTextDocument::contentsChanged, holder,
                         [positions] { positions->documentChanged(); });
    }
    return holder->positions;
}

void LivePositions::watch() {
    if (watching_ || !document_)
        return;
    characters_ = engineCharacters(*document_, 0, document_->characterCount());
    watching_ = true;
}

void LivePositions::rebase() {
    if (watching_ && document_)
        characters_ = engineCharacters(*document_, 0, document_->characterCount());
}

std::optional<QStringView> LivePositions::keptCharacters(int start, int end) const {
    if (document_ && watching_ && !told_ && characters_.size() == document_->characterCount() && 0 <= start &&
        start <= end && end <= characters_.size())
        return QStringView(characters_).mid(start, end - start);
    return std::nullopt;
}

int LivePositions::last() const {
    return document_ ? document_->characterCount() - 1 : 0;
}

LivePositions::Id LivePositions::add(int position, bool keepOnInsert) {
    Id id;
    if (!freeIds_.empty()) {
        id = freeIds_.back();
        freeIds_.pop_back();
    } else {
        id = static_cast<Id>(places_.size());
        places_.push_back(0);
    }
    insert(id | (keepOnInsert ? KEEP : 0), position);
    watch();
    return id;
}

void LivePositions::remove(Id id) {
    erase(id);
    freeIds_.push_back(id);
}

std::size_t LivePositions::indexOf(Id id) const {
    // A block holds a few hundred entries of eight bytes: looked through
    // they cost less than an index of them kept for every position.
    const std::vector<Entry>& entries = blocks_[places_[id]].entries;
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [id](const Entry& entry) { return (entry.mark & ~KEEP) == id; });
    return static_cast<std::size_t>(found - entries.begin());
}

int LivePositions::position(Id id) const {
    const Block& block = blocks_[places_[id]];
    return block.offset + block.entries[indexOf(id)].value;
}

void LivePositions::move(Id id, int position) {
    if (this->position(id) == position)
        return;
    const std::uint32_t mark = blocks_[places_[id]].entries[indexOf(id)].mark;
    erase(id);
    insert(mark, position);
}

std::size_t LivePositions::blockFor(int position) const {
    // The last block that starts at or before the position, else the first.
    auto after = std::partition_point(order_.begin(), order_.end(), [&](std::uint32_t block) {
        return blocks_[block].first() <= position;
    });
    return after == order_.begin() ? 0 : static_cast<std::size_t>(after - order_.begin()) - 1;
}

void LivePositions::insert(std::uint32_t mark, int position) {
    if (order_.empty()) {
        const std::uint32_t made = newBlock();
        blocks_[made].offset = 0;
        order_.push_back(made);
    }
    const std::size_t at = blocks_[order_.front()].entries.empty() ? 0 : blockFor(position);
    const std::uint32_t number = order_[at];
    Block& block = blocks_[number];
    const int value = position - block.offset;
    auto found = std::upper_bound(block.entries.begin(), block.entries.end(), value,
                                  [](int wanted, const Entry& entry) { return wanted < entry.value; });
    // A block grows by a quarter at a time rather than doubling, so that
    // blocks of hundreds of positions leave little room unused.
    if (block.entries.size() == block.entries.capacity()) {
        const std::size_t capacity = block.entries.capacity();
        const auto index = found - block.entries.begin();
        block.entries.reserve(std::min(LARGEST_BLOCK + 1, capacity + capacity / 4 + 4));
        found = block.entries.begin() + index;
    }
    block.entries.insert(found, Entry{value, mark});
    places_[mark & ~KEEP] = number;
    if (block.entries.size() > LARGEST_BLOCK)
        split(at);
}

void LivePositions::erase(Id id) {
    const std::uint32_t number = places_[id];
    Block& block = blocks_[number];
    block.entries.erase(block.entries.begin() + static_cast<std::ptrdiff_t>(indexOf(id)));
    if (block.entries.size() >= LARGEST_BLOCK / 8)
        return;
    const auto at =
        static_cast<std::size_t>(std::find(order_.begin(), order_.end(), number) - order_.begin());
    if (block.entries.empty()) {
        dropBlock(at);
        return;
    }
    // A small block joins the next one while the two stay small, so that
    // blocks stay few however positions come and go.
    if (at + 1 < order_.size()) {
        Block& next = blocks_[order_[at + 1]];
        if (block.entries.size() + next.entries.size() <= LARGEST_BLOCK / 2) {
            const std::size_t from = block.entries.size();
            for (const Entry& entry : next.entries)
                block.entries.push_back({entry.value + next.offset - block.offset, entry.mark});
            next.entries.clear();
            renumber(number, from);
            dropBlock(at + 1);
        }
    }
}

std::uint32_t LivePositions::newBlock() {
    if (freeBlocks_.empty()) {
        blocks_.emplace_back();
        return static_cast<std::uint32_t>(blocks_.size() - 1);
    }
    const std::uint32_t block = freeBlocks_.back();
    freeBlocks_.pop_back();
    return block;
}

void LivePositions::split(std::size_t at) {
    const std::uint32_t made = newBlock();
    Block& block = blocks_[order_[at]];
    Block& half = blocks_[made];
    const auto middle = block.entries.begin() + static_cast<std::ptrdiff_t>(block.entries.size() / 2);
    half.offset = block.offset;
    half.entries.assign(middle, block.entries.end());
    block.entries.erase(middle, block.entries.end());
    block.entries.shrink_to_fit();
    order_.insert(order_.begin() + static_cast<std::ptrdiff_t>(at + 1), made);
    renumber(made, 0);
}

void LivePositions::dropBlock(std::size_t at) {
    const std::uint32_t number = order_[at];
    blocks_[number].entries = {};
    order_.erase(order_.begin() + static_cast<std::ptrdiff_t>(at));
    freeBlocks_.push_back(number);
}

void LivePositions::renumber(std::uint32_t block, std::size_t from) {
    const std::vector<Entry>& entries = blocks_[block].entries;
    for (std::size_t index = from; index < entries.size(); ++index)
        places_[entries[index].mark & ~KEEP] = block;
}

void LivePositions::stretchChanged(int position, int removed, int added) {
    if (!watching_ || told_ || !document_)
        return;
    stretchTold_ = true;
    const QString now = engineCharacters(*document_, position, position + added);
    apply(position, QStringView(characters_).mid(position, removed), now);
    characters_.replace(position, removed, now);
}

void LivePositions::documentChanged() {
    if (std::exchange(stretchTold_, false) || !watching_ || told_ || !document_)
        return;
    // Where the characters differ from those kept: between what the two
    // share at their start and at their end.
    QString now = engineCharacters(*document_, 0, document_->characterCount());
    const QStringView before(characters_);
    const qsizetype shorter = std::min(before.size(), now.size());
    qsizetype start = 0;
    while (start < shorter && before[start] == now[start])
        ++start;
    qsizetype end = 0;
    while (end < shorter - start && before[before.size() - 1 - end] == now[now.size() - 1 - end])
        ++end;
    if (start + end == before.size() && start + end == now.size())
        return;
    apply(static_cast<int>(start), before.mid(start, before.size() - start - end),
          now.mid(start, now.size() - start - end));
    characters_ = std::move(now);
}

void LivePositions::apply(int position, QStringView before, const QString& now) {
    const int removed = static_cast<int>(before.size());
    const int added = static_cast<int>(now.size());
    if (removed == 0 || added == 0) {
        change(position, removed, added);
        return;
    }
    if (before == now)
        return;
    // Past some hundreds of differing characters the edit is taken as the
    // one replacement it is told as.
    const int mostDifferences =
        static_cast<int>(std::clamp<qsizetype>((qsizetype{1} << 22) / (removed + added), 1, 256));
    const std::vector<Part> parts = differences(before, now, mostDifferences);
    if (parts.empty()) {
        change(position, removed, added);
        return;
    }
    // The engine puts a frame's end mark in without moving what is at its
    // place.
    std::vector<bool> frameEnds;
    int shift = 0;
    for (const Part& part : parts) {
        frameEnds.push_back(part.removed == 0 && part.added == 1 &&
                            now[part.position + shift] == QChar(0xFDD1));
        shift += part.added - part.removed;
    }
    // From the last part back, so that each part's position is still where
    // it was before the edit.
    for (std::size_t i = parts.size(); i-- > 0;)
        change(position + parts[i].position, parts[i].removed, parts[i].added, frameEnds[i]);
}

void LivePositions::change(int position, int removed, int added, bool allKeep) {
    if (order_.empty() || (removed == 0 && added == 0))
        return;
    const int through = position + removed;
    const int shift = added - removed;
    // The positions at or inside the edit lie together in position order;
    // those after it only move by the shift.
    struct Slot {
        std::uint32_t block;
        std::uint32_t index;
    };
    std::vector<Slot> touched;
    std::vector<std::uint32_t> keeping;
    std::vector<std::uint32_t> moving;
    std::size_t at = static_cast<std::size_t>(
        std::partition_point(order_.begin(), order_.end(),
                             [&](std::uint32_t block) { return blocks_[block].last() < position; }) -
        order_.begin());
    for (; at < order_.size(); ++at) {
        Block& block = blocks_[order_[at]];
        if (block.first() > through)
            break;
        std::vector<Entry>& entries = block.entries;
        auto index = static_cast<std::size_t>(
            std::partition_point(entries.begin(), entries.end(),
                                 [&](const Entry& entry) { return block.offset + entry.value < position; }) -
            entries.begin());
        for (; index < entries.size() && block.offset + entries[index].value <= through; ++index) {
            touched.push_back({order_[at], static_cast<std::uint32_t>(index)});
            (entries[index].mark & KEEP ? keeping : moving).push_back(entries[index].mark);
        }
        for (; index < entries.size(); ++index)
            entries[index].value += shift;
    }
    for (; at < order_.size(); ++at)
        blocks_[order_[at]].offset += shift;
    // Those that keep their place come first, at the edit; the others
    // follow, after what was inserted.
    std::size_t next = 0;
    auto place = [&](std::uint32_t mark, int where) {
        const Slot slot = touched[next++];
        Block& block = blocks_[slot.block];
        block.entries[slot.index] = {where - block.offset, mark};
        places_[mark & ~KEEP] = slot.block;
    };
    for (std::uint32_t mark : keeping)
        place(mark, position);
    for (std::uint32_t mark : moving)
        place(mark, allKeep ? position : position + added);
}

} // namespace wordserver
