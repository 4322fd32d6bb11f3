#pragma once
// Project file engine: section definitions with typed entries, and reading and writing whole
// project files. A section is a header line with the section name followed by key lines
// ("key value"). Everything here belongs to the user-interface thread.
#include "uFLFont.h"
#include "uFLItem.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <memory>
#include <utility>
#include <variant>
#include <vector>

class QIODevice;
class TFLLineReader;
class TFLSet;

// The developer message for an object that has no section definition.
inline constexpr char MsgNoFileLoadSet[] = "QVFileLoadSet not assigned in Unit uInit!";

// Position of an indexed setting, shared by the file entries and the property rows: they store
// their Index here right before calling an accessor, and the accessor reads it.
int CurrentIndex();
void SetCurrentIndex(int index);

// An entry's value as its accessors pass it (colours are uint32_t, positions a pair): exact, so
// that a value kept and set back later is the one taken. Nothing for an entry without accessors.
using TFLValue = std::variant<std::monostate, int32_t, uint32_t, double, bool, QString,
                              std::pair<int32_t, int32_t>, TFLFont>;

// The values of every entry of one section for one object, in entry order.
struct TFLSnapshot
{
    std::vector<TFLValue> Values;
    bool operator==(const TFLSnapshot &) const = default;
};

// One typed key of a section definition.
class TFLEintrag
{
public:
    explicit TFLEintrag(QString name);
    virtual ~TFLEintrag();
    TFLEintrag(const TFLEintrag &) = delete;
    TFLEintrag &operator=(const TFLEintrag &) = delete;

    const QString &Name() const { return m_name; }

    int Index = 0;
    bool SaveEnabled = true; // only enabled entries are written; reading ignores the flag
    // Where set, an enabled entry is written only for the items it holds for. A key newer than
    // the files already written asks to be left out at its default, so those files keep their
    // bytes when they are saved again.
    std::function<bool(const TFLItem &)> WrittenFor;

    // The value text for item (empty when there is nothing to write).
    virtual QString Save(const TFLItem &item) = 0;
    // Applies a key line that begins with Name and one blank. Returns whether the value parsed
    // and the setter was called; an unreadable value leaves the item unchanged.
    bool Load(const TFLItem &item, QStringView line);
    virtual bool LoadValue(const TFLItem &item, QStringView value) = 0;
    // The value through the getter.
    virtual TFLValue Get(const TFLItem &item) = 0;
    // Passes value to the setter; nothing, or a value of another type, is ignored.
    virtual void Put(const TFLItem &item, const TFLValue &value) = 0;
    // Gets the value from source and sets it on destination.
    void ValueCopy(const TFLItem &destination, const TFLItem &source)
    {
        Put(destination, Get(source));
    }

private:
    QString m_name;
};

// One section definition: its name, its entries in writing order and the callback that gives
// the object for each section read (it may create that object).
class TFLSet
{
public:
    using TTarget = std::function<TFLItem()>;

    TFLSet(QString name, TTarget target);
    ~TFLSet();
    TFLSet(const TFLSet &) = delete;
    TFLSet &operator=(const TFLSet &) = delete;

    const QString &Name() const { return m_name; }
    TFLItem GetTarget() const { return m_target ? m_target() : TFLItem(); }

    // Appends a new entry of kind E with SaveEnabled set and Index 0; the set owns it.
    template <class E>
    E *Add(const QString &key)
    {
        auto entry = std::make_unique<E>(key);
        E *raw = entry.get();
        m_entries.push_back(std::move(entry));
        return raw;
    }

    int Count() const { return int(m_entries.size()); }
    TFLEintrag *Entry(int i) const { return m_entries[size_t(i)].get(); }
    TFLEintrag *Find(QStringView key) const;

private:
    QString m_name;
    TTarget m_target;
    std::vector<std::unique_ptr<TFLEintrag>> m_entries;
};

// The file loader: the registry of section definitions and the state of one read or write.
class TFileLoad
{
public:
    using TProjectWriter = std::function<void(TFileLoad &)>;
    using TMessageHook = std::function<void(const QString &)>;

    TFileLoad();
    ~TFileLoad();
    TFileLoad(const TFileLoad &) = delete;
    TFileLoad &operator=(const TFileLoad &) = delete;

    // --- Definitions, in registration order; the order decides which name a header matches.
    TFLSet *AddSet(const QString &name, TFLSet::TTarget target);
    TFLSet *CurrentSet() const { return m_sets.empty() ? nullptr : m_sets.back().get(); }
    int SetCount() const { return int(m_sets.size()); }
    TFLSet *Set(int i) const { return m_sets[size_t(i)].get(); }
    TFLSet *FindSet(QStringView name) const;

    // --- Shared state.
    const TFLItem &CurrentItem() const { return m_currentItem; }
    void SetCurrentItem(const TFLItem &item) { m_currentItem = item; }
    bool Loading() const { return m_loading; }
    const TFLItem &CopySource() const { return m_copySource; }
    const TFLItem &CopyDestination() const { return m_copyDestination; }

    const QString &FileName() const { return m_fileName; }
    const QString &ProjectDir() const { return m_projectDir; }
    // FileName := name, ProjectDir := its directory part (Open and Save As).
    void SetProjectFile(const QString &name);
    // New: forgets the file name; ProjectDir stays as it was.
    void ClearFileName() { m_fileName.clear(); }

    QString MakeRelative(const QString &name) const;
    QString MakeAbsolute(const QString &name) const;

    // --- Writing. The project writer decides the order of the sections (general settings,
    // ports, sheets with their instruments) by calling SaveSet.
    void SetProjectWriter(TProjectWriter writer) { m_projectWriter = std::move(writer); }
    // Writes to FileName. False when the file cannot be opened for writing or a write fails;
    // the old file then stays as it was (WriteFileSafely).
    bool Save();
    bool SaveToFile(const QString &path);
    // Writes to an open device (a temporary file that the caller renames, a buffer).
    bool SaveTo(QIODevice &device);
    // Writes one section for item; a missing definition shows the developer message and
    // writes nothing. Only effective inside SaveTo.
    void SaveSet(const TFLSet *set, const TFLItem &item);
    // Writes the section of every port in the port list, in list order.
    // One line, right-trimmed, followed by CR LF.
    void WriteLine(const QString &line);

    // --- Reading.
    // Whether the file can be read and holds at least one header of a registered section.
    bool IsProjectFile(const QString &path) const;
    // Reads FileName. False only when the file cannot be opened.
    bool Load();
    bool LoadFromFile(const QString &path);
    bool LoadFrom(QIODevice &device);
    // Only effective inside LoadFrom.
    bool ReadLine(QString &line);
    void LoadSet(const TFLSet &set);

    // Copies every entry of set from source to destination, whatever its SaveEnabled flag.
    void ValueCopy(const TFLSet &set, const TFLItem &destination, const TFLItem &source);
    // Every entry's value for item, whatever its SaveEnabled flag.
    TFLSnapshot Snapshot(const TFLSet &set, const TFLItem &item) const;
    // Sets back, in entry order, the entries whose value differs from snapshot, with Loading()
    // true as while a file is read. A setter may move another entry's value (a limit, a size
    // kept), so the differing entries are set again until the item holds the snapshot, at most
    // three times. Returns whether it holds the snapshot.
    bool Restore(const TFLSet &set, const TFLItem &item, const TFLSnapshot &snapshot);
    // A new object from the section's target with the snapshot's values, Loading() true from
    // its creation on, as for a section read from a file. Null when the target makes none.
    TFLItem Recreate(const TFLSet &set, const TFLSnapshot &snapshot);

    // The user interface shows the developer message in a message box; by default it goes to
    // the warning log.
    void SetMessageHook(TMessageHook hook) { m_messageHook = std::move(hook); }
    void ShowMessage(const QString &text) const;

private:
    std::vector<std::unique_ptr<TFLSet>> m_sets;
    TFLItem m_currentItem;
    TFLItem m_copySource;
    TFLItem m_copyDestination;
    bool m_loading = false;
    QString m_fileName;
    QString m_projectDir;
    TProjectWriter m_projectWriter;
    TMessageHook m_messageHook;
    QIODevice *m_out = nullptr;
    bool m_writeOk = true;
    TFLLineReader *m_reader = nullptr;
};

// Writes path through body without ever leaving it half written: body writes a temporary file
// next to it, which replaces the old file only once complete. Where no temporary file can be
// made (a writable file in a folder that is not), body writes into the file itself.
bool WriteFileSafely(const QString &path, const std::function<bool(QIODevice &)> &body);

// The single file loader of the program, installed at start-up.
TFileLoad *FileLoad();
void SetFileLoad(TFileLoad *loader);
