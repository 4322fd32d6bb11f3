/*
 * Reads and writes the project as sections: a header line beginning with "Q", then one line per
 * entry with key, blank and value. Saving runs from SaveTo through the project writer to SaveSet
 * and WriteLine; loading runs from LoadFrom to LoadSet, which hands each line to the matching
 * entries. m_out and m_reader are set only while a save or a load runs, and they also block a
 * second one inside it. Snapshot, Restore and ValueCopy move the same entries' values without
 * going through text.
 */
#include "uFileLoader.h"

#include "uDebugTrace.h"
#include "uFLLineReader.h"
#include "uFileNames.h"

#include <QFile>
#include <QIODevice>
#include <QSaveFile>
#include <QtDebug>

namespace {
// Not owned: SetFileLoad only stores the pointer, so whoever sets it must reset it before the
// loader goes away.
TFileLoad *g_fileLoad = nullptr;
int g_currentIndex = 0;

// Lines are written without trailing blanks, tabs or control characters.
QStringView RightTrimmed(QStringView s)
{
    // Codes below 33 cover the blank (32), the tab (9) and the line-end characters.
    qsizetype n = s.size();
    while (n > 0 && s[n - 1].unicode() < 33)
        --n;
    return s.left(n);
}

// The first letter alone decides, so no entry key may begin with "Q"; its line would end the
// section being read.
bool StartsHeader(QStringView line) { return !line.isEmpty() && line.front() == u'Q'; }
} // namespace

int CurrentIndex() { return g_currentIndex; }
void SetCurrentIndex(int index) { g_currentIndex = index; }

TFileLoad *FileLoad() { return g_fileLoad; }
void SetFileLoad(TFileLoad *loader) { g_fileLoad = loader; }

// ---------------------------------------------------------------------------------------------

TFLEintrag::TFLEintrag(QString name) : m_name(std::move(name)) {}
TFLEintrag::~TFLEintrag() = default;

bool TFLEintrag::Load(const TFLItem &item, QStringView line)
{
    // The size test keeps the index in range, and the blank test stops a key from matching a
    // longer one: "Max" takes "Max 5" and passes on "5", but refuses "MaxSize 5". A key alone on
    // its line is refused too.
    if (line.size() <= m_name.size() || !line.startsWith(m_name) || line[m_name.size()] != u' ')
        return false;
    return LoadValue(item, line.mid(m_name.size() + 1));
}

// ---------------------------------------------------------------------------------------------

TFLSet::TFLSet(QString name, TTarget target) : m_name(std::move(name)), m_target(std::move(target))
{
}

TFLSet::~TFLSet() = default;

TFLEintrag *TFLSet::Find(QStringView key) const
{
    // With duplicate keys the entry added first is found. The set keeps ownership of it.
    for (const auto &e : m_entries)
        if (e->Name() == key)
            return e.get();
    return nullptr;
}

// ---------------------------------------------------------------------------------------------

TFileLoad::TFileLoad() = default;
TFileLoad::~TFileLoad() = default;

TFLSet *TFileLoad::AddSet(const QString &name, TFLSet::TTarget target)
{
    // The loader owns the set, and the returned pointer stays good when more sets are added, since
    // only the smart pointers move. Order matters: LoadFrom takes the first set whose name begins
    // the header.
    m_sets.push_back(std::make_unique<TFLSet>(name, std::move(target)));
    return m_sets.back().get();
}

TFLSet *TFileLoad::FindSet(QStringView name) const
{
    for (const auto &s : m_sets)
        if (s->Name() == name)
            return s.get();
    return nullptr;
}

void TFileLoad::SetProjectFile(const QString &name)
{
    m_fileName = name;
    m_projectDir = ExtractPath(name);
}

QString TFileLoad::MakeRelative(const QString &name) const
{
    // The leading :: reaches the free function, which the member of the same name would otherwise
    // hide.
    return ::MakeRelative(name, m_projectDir);
}

QString TFileLoad::MakeAbsolute(const QString &name) const
{
    return ::MakeAbsolute(name, m_projectDir);
}

void TFileLoad::ShowMessage(const QString &text) const
{
    if (m_messageHook)
        m_messageHook(text);
    else
        qWarning().noquote() << text;
}

// --- Writing ---------------------------------------------------------------------------------

bool TFileLoad::Save() { return SaveToFile(m_fileName); }

bool WriteFileSafely(const QString &path, const std::function<bool(QIODevice &)> &body)
{
    if (path.isEmpty())
        return false;
    QSaveFile file(path);
    // QSaveFile normally writes a temporary file and swaps it in on commit(), so a failed body
    // leaves the old file alone. Where no temporary file can be created, this lets it write
    // straight into the target, and that protection does not apply.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (!body || !body(file)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool TFileLoad::SaveToFile(const QString &path)
{
    return WriteFileSafely(path, [this](QIODevice &device) { return SaveTo(device); });
}

bool TFileLoad::SaveTo(QIODevice &device)
{
    // A non-null m_out means a save is already running, so a save started from within the project
    // writer is refused.
    if (!device.isWritable() || m_out)
        return false;
    m_out = &device;
    // Has to be reset before the writer runs. WriteLine clears it on a failed write, so the writer
    // need not check each line and the outcome is reported once, at the end.
    m_writeOk = true;
    if (m_projectWriter)
        m_projectWriter(*this);
    m_out = nullptr;
    return m_writeOk;
}

void TFileLoad::WriteLine(const QString &line)
{
    if (!m_out)
        return;
    QByteArray bytes = RightTrimmed(line).toUtf8();
    bytes.append("\r\n", 2);
    // write() returns -1 on error or may accept fewer bytes; both count as failure.
    if (m_out->write(bytes) != bytes.size())
        m_writeOk = false;
}

void TFileLoad::SaveSet(const TFLSet *set, const TFLItem &item)
{
    if (!m_out)
        return;
    if (!set) {
        ShowMessage(QString::fromLatin1(MsgNoFileLoadSet));
        return;
    }
    m_currentItem = item;
    WriteLine(set->Name());
    for (int i = 0; i < set->Count(); ++i) {
        TFLEintrag *e = set->Entry(i);
        // Without a WrittenFor test the entry is written for any item. An empty value still gives
        // a line: "Width " is trimmed to "Width", which loading passes over, so the target keeps
        // the value it has.
        if (e->SaveEnabled && (!e->WrittenFor || e->WrittenFor(m_currentItem)))
            WriteLine(e->Name() + u' ' + e->Save(m_currentItem));
    }
}

// --- Reading ---------------------------------------------------------------------------------

bool TFileLoad::IsProjectFile(const QString &path) const
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    // Uses a reader of its own and leaves m_reader alone; it stops at the first known header and
    // loads nothing.
    TFLLineReader reader(&file);
    QString line;
    while (reader.ReadLine(line)) {
        if (!StartsHeader(line))
            continue;
        for (const auto &set : m_sets)
            if (line.startsWith(set->Name()))
                return true;
    }
    return false;
}

bool TFileLoad::Load() { return LoadFromFile(m_fileName); }

bool TFileLoad::LoadFromFile(const QString &path)
{
    if (path.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return LoadFrom(file);
}

bool TFileLoad::LoadFrom(QIODevice &device)
{
    if (!device.isReadable() || m_reader)
        return false;
    TFLLineReader reader(&device);
    // Points to a local object, so it must be cleared again before this method returns.
    m_reader = &reader;
    m_loading = true;
    QString line;
    while (ReadLine(line)) {
        if (!StartsHeader(line))
            continue;
        for (const auto &set : m_sets) {
            // Compares only the beginning of the line, so a set whose name begins another set's
            // name must be added after it: with "QA" first, a "QAB" header would go to "QA".
            if (line.startsWith(set->Name())) {
                // Returns at the end of the input or with the next header pushed back, which the
                // loop above then reads as its next line.
                LoadSet(*set);
                break;
            }
        }
        // An unknown header: its key lines do not begin with "Q" and are passed over above.
    }
    m_loading = false;
    m_reader = nullptr;
    m_currentItem = TFLItem();
    // True means the device was read through, not that a known section was found; IsProjectFile
    // tests for that.
    return true;
}

bool TFileLoad::ReadLine(QString &line) { return m_reader && m_reader->ReadLine(line); }

void TFileLoad::LoadSet(const TFLSet &set)
{
    m_currentItem = set.GetTarget();
    if (m_currentItem.IsNull())
        QV_TRACE(QStringLiteral("FileLoad: no target for"), set.Name());
    QString line;
    while (ReadLine(line)) {
        if (line.isEmpty())
            continue;
        if (StartsHeader(line)) {
            // This header belongs to the next section. Without the push-back LoadFrom would never
            // see it, and that section would be lost.
            m_reader->PushBack(line);
            return;
        }
        // Without a target the lines of the section are still read, but dropped, up to the next
        // header.
        if (m_currentItem.IsNull())
            continue;
        // The loop does not stop at a match, so entries sharing a key each get the line. The
        // result of Load is not used: an unreadable value is passed over and reading goes on.
        for (int i = 0; i < set.Count(); ++i) {
            TFLEintrag *e = set.Entry(i);
            const QString &key = e->Name();
            if (line.size() > key.size() && line.startsWith(key) && line[key.size()] == u' ')
                e->Load(m_currentItem, line);
        }
    }
}

// --- Copying ---------------------------------------------------------------------------------

void TFileLoad::ValueCopy(const TFLSet &set, const TFLItem &destination, const TFLItem &source)
{
    // Both items are set before the first entry copies and cleared after the last, so they are
    // available only while the copy runs.
    m_copySource = source;
    m_copyDestination = destination;
    for (int i = 0; i < set.Count(); ++i)
        set.Entry(i)->ValueCopy(destination, source);
    m_copySource = TFLItem();
    m_copyDestination = TFLItem();
}

TFLSnapshot TFileLoad::Snapshot(const TFLSet &set, const TFLItem &item) const
{
    TFLSnapshot snapshot;
    snapshot.Values.reserve(size_t(set.Count()));
    // Values are kept by position, the value at i belonging to entry i, so the set must not change
    // between Snapshot and Restore.
    for (int i = 0; i < set.Count(); ++i)
        snapshot.Values.push_back(set.Entry(i)->Get(item));
    return snapshot;
}

bool TFileLoad::Restore(const TFLSet &set, const TFLItem &item, const TFLSnapshot &snapshot)
{
    // Only the number of values is compared; passing the set the snapshot was taken from is up to
    // the caller.
    if (snapshot.Values.size() != size_t(set.Count()))
        return false;
    // The old state is put back at the end rather than false, so a Restore called from Recreate
    // does not end the loading state early.
    const bool wasLoading = std::exchange(m_loading, true);
    bool holds = false;
    // Setting one entry may disturb another. If the first pass writes B and that alters A, the
    // second writes A again and the third confirms both. A pass that finds nothing to change ends
    // the loop.
    for (int pass = 0; pass < 3 && !holds; ++pass) {
        holds = true;
        for (int i = 0; i < set.Count(); ++i) {
            TFLEintrag *e = set.Entry(i);
            const TFLValue &wanted = snapshot.Values[size_t(i)];
            if (e->Get(item) == wanted)
                continue;
            holds = false;
            e->Put(item, wanted);
        }
    }
    // The last pass still wrote something, so only a fresh comparison can tell whether the values
    // have settled.
    if (!holds)
        holds = Snapshot(set, item) == snapshot;
    m_loading = wasLoading;
    return holds;
}

TFLItem TFileLoad::Recreate(const TFLSet &set, const TFLSnapshot &snapshot)
{
    const bool wasLoading = std::exchange(m_loading, true);
    // Asked for only after m_loading is set, so the target callback already runs in the loading
    // state.
    const TFLItem item = set.GetTarget();
    // The result of Restore is not passed on: the item is returned even if some values did not
    // hold, and a null item means there was no target.
    if (item)
        Restore(set, item, snapshot);
    m_loading = wasLoading;
    return item;
}
