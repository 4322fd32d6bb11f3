#pragma once
// The object a section is read into or written from. It remembers the pointer together with the
// type it was stored as, so an accessor bound for one type is never called on another: a
// mismatch yields a null pointer instead of undefined behaviour.
#include <typeinfo>

class TFLItem
{
public:
    TFLItem() = default;

    // Stores p as a T*. Instruments store themselves as TQVElement*, ports as TQVPort*; the
    // accessors of a section are bound for the same type (see TFLBinder).
    template <class T>
    static TFLItem Of(T *p)
    {
        TFLItem item;
        if (p) {
            item.m_ptr = const_cast<void *>(static_cast<const void *>(p));
            item.m_type = &typeid(T);
        }
        return item;
    }

    template <class T>
    T *As() const
    {
        return m_ptr && *m_type == typeid(T) ? static_cast<T *>(m_ptr) : nullptr;
    }

    bool IsNull() const { return m_ptr == nullptr; }
    explicit operator bool() const { return m_ptr != nullptr; }
    bool operator==(const TFLItem &other) const { return m_ptr == other.m_ptr; }

private:
    void *m_ptr = nullptr;
    const std::type_info *m_type = nullptr;
};
