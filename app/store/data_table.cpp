/*
 * An in-memory table whose rows are vectors of QVariant, one per field. Definitions gathered by
 * AddFieldDef become the live fields at CreateDataSet, and Open enters browse state. Edits pass
 * through buffer_: Append or Edit fill it, SetField converts values into it, Post moves it into
 * rows_ and Cancel drops it. A listener, when set, is told before and after each structural change
 * so a view stays in step. One field may be indexed, with indexCounts_ counting rows per
 * case-folded text, so Locate can reject absent texts without scanning. Removed rows may be handed
 * to a TLateFree.
 */
#include "app/store/data_table.h"

#include "app/store/text8_decode.h"
#include "base/late_free.h"

namespace {

// Only these four codes are accepted by AddFieldDef.
bool knownType(std::uint32_t type) {
    return type == kFieldString || type == kFieldInteger || type == kFieldBoolean ||
           type == kFieldWideString;
}

// A stored value's text as Locate compares it (none for an unset cell).
bool valueText(const QVariant& v, QString* text) {
    // Unset cells give false, so they are never counted by the index.
    if (!v.isValid()) return false;
    *text = v.metaType().id() == QMetaType::QString ? *static_cast<const QString*>(v.constData())
                                                    : v.toString();
    return true;
}

}  // namespace

bool TDataTable::AddFieldDef(const QString& name, std::uint32_t type, int size, bool required) {
    // Definitions are locked once fields exist or the table is active.
    if (Active() || !fields_.empty() || !knownType(type) || name.isEmpty() || size < 0)
        return false;
    // The duplicate check ignores case, so "Name" then "NAME" is rejected, even though FieldIndex
    // matches names exactly.
    for (const Field& f : defs_)
        if (f.Name.compare(name, Qt::CaseInsensitive) == 0) return false;
    Field f;
    f.Name = name;
    f.Type = type;
    // Only text fields keep a size; converted cuts texts to it.
    f.Size = type == kFieldString || type == kFieldWideString ? size : 0;
    f.Required = required;
    f.DisplayLabel = name;
    defs_.push_back(f);
    return true;
}

bool TDataTable::CreateDataSet() {
    if (Active() || defs_.empty()) return false;
    // BeforeReset and AfterReset bracket the change of columns and rows for a view.
    if (listener_) listener_->BeforeReset();
    fields_ = defs_;
    fieldIndex_.clear();
    for (int i = 0; i < FieldCount(); ++i)
        fieldIndex_.insert(fields_[static_cast<std::size_t>(i)].Name, i);
    rows_.clear();
    // Recreating drops the index; IndexField must be called again afterwards.
    indexed_ = -1;
    indexCounts_.clear();
    current_ = -1;
    if (listener_) listener_->AfterReset();
    return true;
}

bool TDataTable::Open() {
    if (fields_.empty()) return false;
    // On a table already open the state is left as it is: a table in Edit stays in Edit and true
    // is returned.
    if (!Active()) state_ = State::Browse;
    return true;
}

int TDataTable::FieldIndex(QStringView name) const {
    // Looked up in place (a cell read by its field's name copies no text).
    const auto it = fieldIndex_.constFind(QString::fromRawData(name.data(), name.size()));
    return it == fieldIndex_.constEnd() ? -1 : *it;
}

bool TDataTable::SetDisplayLabel(int field, const QString& label) {
    if (field < 0 || field >= FieldCount()) return false;
    QString& current = fields_[static_cast<std::size_t>(field)].DisplayLabel;
    // An unchanged label returns true without telling the listener.
    if (current == label) return true;
    current = label;
    if (listener_) listener_->FieldLabelChanged(field);
    return true;
}

bool TDataTable::SetDisplayWidth(int field, int width) {
    if (field < 0 || field >= FieldCount() || width < 0) return false;
    fields_[static_cast<std::size_t>(field)].DisplayWidth = width;
    return true;
}

QVariant TDataTable::Value(int row, int field) const {
    if (row < 0 || row >= RowCount() || field < 0 || field >= FieldCount()) return QVariant();
    return rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(field)];
}

QVariant TDataTable::Value(int row, QStringView fieldName) const {
    return Value(row, FieldIndex(fieldName));
}

QString TDataTable::FoldedKey(QStringView text) {
    // A case-insensitive compare folds each 16-bit unit, the second of a
    // pair as the whole character: equal texts fold to equal sequences.
    // They are kept one unit each while every folded value is a plain
    // 16-bit character, else (after a mark no plain key holds) two units each.
    const auto folded = [&text](qsizetype i, char32_t last) {
        // A low surrogate that follows a high surrogate is folded as the whole code point. Any
        // other unit, including a lone surrogate, is folded as itself.
        const char32_t unit = text[i].unicode();
        const char32_t code =
            QChar::isLowSurrogate(unit) && QChar::isHighSurrogate(last)
                ? QChar::surrogateToUcs4(static_cast<char16_t>(last), static_cast<char16_t>(unit))
                : unit;
        return QChar::toCaseFolded(code);
    };
    QString key;
    key.reserve(text.size());
    char32_t last = 0;
    bool plain = true;
    for (qsizetype i = 0; i < text.size() && plain; ++i) {
        const char32_t value = folded(i, last);
        // last keeps the raw unit, not the folded one, so the next unit can pair with it.
        last = text[i].unicode();
        // Any text holding a surrogate pair takes the wide form: its high surrogate folds to
        // itself, a surrogate value, and that ends the plain pass.
        plain = value <= 0xFFFF && !QChar::isSurrogate(value);
        if (plain) key.append(QChar(static_cast<char16_t>(value)));
    }
    if (plain) return key;
    key.clear();
    // A lone high surrogate marks the wide form. No plain key contains a surrogate, so wide and
    // plain keys never match.
    key.append(QChar(static_cast<char16_t>(0xD800)));
    last = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char32_t value = folded(i, last);
        last = text[i].unicode();
        // Each position gives its high and low 16 bits. A folded value of 0x10428 is stored as
        // 0x0001 then 0x0428.
        key.append(QChar(static_cast<char16_t>(value >> 16)));
        key.append(QChar(static_cast<char16_t>(value & 0xFFFF)));
    }
    return key;
}

void TDataTable::IndexField(int field) {
    // A field out of range turns the index off; reindex then leaves the counts empty.
    indexed_ = field >= 0 && field < FieldCount() ? field : -1;
    reindex();
}

void TDataTable::countIndexed(const std::vector<QVariant>& row, int step) {
    QString text;
    if (indexed_ < 0 || !valueText(row[static_cast<std::size_t>(indexed_)], &text)) return;
    const QString key = FoldedKey(text);
    int& count = indexCounts_[key];
    count += step;
    // QHash's operator[] inserts a zero for a new key. Removing the entry at zero keeps contains()
    // true only for texts that some row holds.
    if (count <= 0) indexCounts_.remove(key);
}

void TDataTable::reindex() {
    indexCounts_.clear();
    if (indexed_ < 0) return;
    indexCounts_.reserve(static_cast<qsizetype>(rows_.size()));
    for (const std::vector<QVariant>& row : rows_) countIndexed(row, 1);
}

int TDataTable::Locate(int field, QStringView text, bool caseInsensitive) {
    if (field < 0 || field >= FieldCount()) return -1;
    // A text no row holds in any letter case is not searched for.
    if (field == indexed_ && !indexCounts_.contains(FoldedKey(text))) return -1;
    const Qt::CaseSensitivity cs = caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (int row = 0; row < RowCount(); ++row) {
        const QVariant& v = rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(field)];
        if (!v.isValid()) continue;
        // Text fields hold QString values: compare them in place.
        const bool isText = v.metaType().id() == QMetaType::QString;
        // Non-text cells are compared as their converted text: integer 42 as "42", a boolean as
        // "true" or "false".
        const QString converted = isText ? QString() : v.toString();
        const QString& s = isText ? *static_cast<const QString*>(v.constData()) : converted;
        if (QStringView(s).compare(text, cs) == 0) {
            // Only a match moves the current row.
            current_ = row;
            return row;
        }
    }
    return -1;
}

bool TDataTable::Append() {
    if (state_ != State::Browse) return false;
    // An inserted row starts with every cell unset, an invalid QVariant.
    buffer_.assign(fields_.size(), QVariant());
    state_ = State::Insert;
    return true;
}

bool TDataTable::Edit() {
    if (state_ != State::Browse || current_ < 0 || current_ >= RowCount()) return false;
    // The row is copied, so Cancel leaves the stored row as it was.
    buffer_ = rows_[static_cast<std::size_t>(current_)];
    state_ = State::Edit;
    return true;
}

bool TDataTable::EditRow(int row) {
    if (state_ != State::Browse || row < 0 || row >= RowCount()) return false;
    current_ = row;
    return Edit();
}

QVariant TDataTable::converted(const Field& f, const QVariant& value, bool* ok) const {
    *ok = true;
    // An invalid value clears the cell and still counts as converted.
    if (!value.isValid()) return QVariant();
    switch (f.Type) {
        case kFieldBoolean:
            return QVariant(value.toBool());
        case kFieldInteger: {
            // A failed integer conversion makes SetField return false and leaves the buffer cell
            // unchanged.
            const int v = value.toInt(ok);
            return *ok ? QVariant(v) : QVariant();
        }
        default: {
            QString s = value.toString();
            if (s.size() > f.Size) s = CutToUnits(s, f.Size).toString();
            return QVariant(s);
        }
    }
}

bool TDataTable::SetField(int field, const QVariant& value) {
    if (state_ != State::Edit && state_ != State::Insert) return false;
    if (field < 0 || field >= FieldCount()) return false;
    bool ok = false;
    QVariant v = converted(fields_[static_cast<std::size_t>(field)], value, &ok);
    if (!ok) return false;
    buffer_[static_cast<std::size_t>(field)] = std::move(v);
    return true;
}

bool TDataTable::SetField(QStringView fieldName, const QVariant& value) {
    return SetField(FieldIndex(fieldName), value);
}

bool TDataTable::Post() {
    if (state_ == State::Insert) {
        const int row = RowCount();
        // The listener gets the new row's index before the row exists.
        if (listener_) listener_->BeforeRowInserted(row);
        countIndexed(buffer_, 1);
        rows_.push_back(std::move(buffer_));
        current_ = row;
        state_ = State::Browse;
        if (listener_) listener_->AfterRowInserted();
    } else if (state_ == State::Edit) {
        std::vector<QVariant>& row = rows_[static_cast<std::size_t>(current_)];
        // The old row's text is taken out before the new one is counted, so the counts keep
        // matching the rows.
        countIndexed(row, -1);
        countIndexed(buffer_, 1);
        row = std::move(buffer_);
        state_ = State::Browse;
        if (listener_) listener_->RowChanged(current_);
    } else {
        return false;
    }
    buffer_.clear();
    return true;
}

void TDataTable::Cancel() {
    // Outside edit and insert states, Cancel only clears the buffer.
    if (state_ == State::Edit || state_ == State::Insert) state_ = State::Browse;
    buffer_.clear();
}

bool TDataTable::DeleteAll() {
    if (state_ != State::Browse) return false;
    if (listener_) listener_->BeforeReset();
    std::vector<std::vector<QVariant>> gone;
    // The rows are swapped out so the view's reset sees an empty table before any memory is freed.
    gone.swap(rows_);
    indexCounts_.clear();
    current_ = -1;
    if (listener_) listener_->AfterReset();
    freeRows(std::move(gone));
    return true;
}

void TDataTable::freeRows(std::vector<std::vector<QVariant>>&& rows) {
    // Swapping with an empty vector releases the storage now rather than keeping its capacity.
    if (freer_ && !rows.empty())
        freer_->Free(std::move(rows));
    else
        std::vector<std::vector<QVariant>>().swap(rows);
}

int TDataTable::DeleteRows(const std::function<bool(int row)>& gone) {
    if (state_ != State::Browse) return -1;
    // All rows are picked first, against stable indexes, before any row moves.
    std::vector<bool> picked(rows_.size());
    int count = 0;
    for (int row = 0; row < RowCount(); ++row) {
        picked[static_cast<std::size_t>(row)] = gone(row);
        count += picked[static_cast<std::size_t>(row)] ? 1 : 0;
    }
    // When nothing is picked, no reset is told.
    if (count == 0) return 0;
    if (listener_) listener_->BeforeReset();
    std::vector<std::vector<QVariant>> kept;
    kept.reserve(rows_.size() - static_cast<std::size_t>(count));
    for (std::size_t row = 0; row < rows_.size(); ++row)
        if (!picked[row]) kept.push_back(std::move(rows_[row]));
    rows_.swap(kept);
    // The counts of the fewer: the rows kept, or the rows deleted taken out.
    if (rows_.size() <= static_cast<std::size_t>(count)) {
        reindex();
    } else {
        for (std::size_t row = 0; row < picked.size(); ++row)
            if (picked[row]) countIndexed(kept[row], -1);
    }
    current_ = -1;
    if (listener_) listener_->AfterReset();
    // What `kept` holds now: the deleted rows and the emptied husks of the
    // kept ones.
    freeRows(std::move(kept));
    return count;
}

bool TDataTable::SetFieldOfAllRows(int field, const QVariant& value) {
    if (state_ != State::Browse || field < 0 || field >= FieldCount()) return false;
    bool ok = false;
    const QVariant v = converted(fields_[static_cast<std::size_t>(field)], value, &ok);
    if (!ok) return false;
    // Every row gets the same converted value.
    for (std::vector<QVariant>& row : rows_) row[static_cast<std::size_t>(field)] = v;
    // The index is rebuilt because every row now shares one key.
    if (field == indexed_) reindex();
    // A single listener call covers the whole column instead of one call per row.
    FieldShownChanged(field);
    return true;
}

void TDataTable::FieldShownChanged(int field) {
    // An empty table tells nothing.
    if (listener_ && field >= 0 && field < FieldCount() && !rows_.empty())
        listener_->FieldOfAllRowsChanged(field);
}

bool TDataTable::Delete() {
    if (state_ != State::Browse || current_ < 0 || current_ >= RowCount()) return false;
    const int row = current_;
    if (listener_) listener_->BeforeRowRemoved(row);
    // The row is uncounted while its values still exist.
    countIndexed(rows_[static_cast<std::size_t>(row)], -1);
    rows_.erase(rows_.begin() + row);
    // The current row becomes the row that took its place, or the new last row. Deleting the only
    // row leaves no current row (-1).
    if (current_ >= RowCount()) current_ = RowCount() - 1;
    if (listener_) listener_->AfterRowRemoved();
    return true;
}
