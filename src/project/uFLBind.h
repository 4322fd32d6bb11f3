#pragma once
// Typed declaration of a section's entries. A binder for root type R declares entries whose
// accessors act on items stored as R* (TFLItem::Of<R>). An accessor is either
//  - a member pointer of R, of a base of R, or of a class derived from R (reached by
//    dynamic_cast when R is polymorphic, so an item of another kind is left alone), or
//  - any callable taking R* (and the value, for setters).
// Indexed variants take accessors with an extra int position, read from CurrentIndex.
//
//     TFLBinder<TQVPort> b(loader.AddSet("QVCOMPORT", [] { return TFLItem::Of<TQVPort>(...); }));
//     b.Integer("baudrate", &TComPort::GetBaudrate, &TComPort::SetBaudrate);
//     b.Bool("filterActive", &TQVPort::FilterActive, [](TQVPort *p, bool v) { ... });
#include "uFLEntries.h"

#include <functional>
#include <type_traits>

namespace fldetail {
template <class M>
struct MemberOf;
template <class C, class M>
struct MemberOf<M C::*>
{
    using type = C;
};

template <class B, class R>
B *CastTo(R *r)
{
    if constexpr (std::is_base_of_v<B, R> || std::is_same_v<B, R>)
        return r;
    else if constexpr (std::is_polymorphic_v<R>)
        return dynamic_cast<B *>(r);
    else
        return static_cast<B *>(r);
}

// Calls f on the item seen as R; returns false when the item is not one.
template <class R, class F, class Then>
bool WithTarget(const TFLItem &item, const F &f, Then &&then)
{
    R *r = item.template As<R>();
    if (!r)
        return false;
    if constexpr (std::is_member_pointer_v<F>) {
        using B = typename MemberOf<F>::type;
        B *b = CastTo<B>(r);
        if (!b)
            return false;
        then(b);
    } else {
        then(r);
    }
    return true;
}

template <class V, class R, class F, class... Extra>
TFLGetter<V> Getter(F f, Extra... extra)
{
    return [f, extra...](const TFLItem &item) -> V {
        V v{};
        WithTarget<R>(item, f, [&](auto *obj) { v = static_cast<V>(std::invoke(f, obj, extra()...)); });
        return v;
    };
}

template <class V, class R, class F, class... Extra>
TFLSetter<V> Setter(F f, Extra... extra)
{
    return [f, extra...](const TFLItem &item, const V &value) {
        WithTarget<R>(item, f, [&](auto *obj) { std::invoke(f, obj, extra()..., value); });
    };
}

inline int IndexNow() { return CurrentIndex(); }
} // namespace fldetail

template <class R>
class TFLBinder
{
public:
    explicit TFLBinder(TFLSet *set) : m_set(set) {}
    TFLSet *Set() const { return m_set; }

    template <class G, class S>
    TFLEInteger *Integer(const QString &key, G get, S set)
    {
        return Simple<TFLEInteger, int32_t>(key, get, set);
    }
    template <class G, class S>
    TFLEReal *Real(const QString &key, G get, S set)
    {
        return Simple<TFLEReal, double>(key, get, set);
    }
    template <class G, class S>
    TFLEBool *Bool(const QString &key, G get, S set)
    {
        return Simple<TFLEBool, bool>(key, get, set);
    }
    template <class G, class S>
    TFLEColor *Color(const QString &key, G get, S set)
    {
        return Simple<TFLEColor, uint32_t>(key, get, set);
    }
    template <class G, class S>
    TFLEString *String(const QString &key, G get, S set)
    {
        return Simple<TFLEString, QString>(key, get, set);
    }
    template <class G, class S>
    TFLEFont *Font(const QString &key, G get, S set)
    {
        return Simple<TFLEFont, TFLFont>(key, get, set);
    }
    template <class G, class S>
    TFLEEnum *Enum(const QString &key, const QStringList &names, G get, S set)
    {
        TFLEEnum *e = Simple<TFLEEnum, int32_t>(key, get, set);
        e->ValueNames = names;
        return e;
    }
    template <class GX, class SX, class GY, class SY>
    TFLEIntXY *IntXY(const QString &key, GX getX, SX setX, GY getY, SY setY)
    {
        auto *e = m_set->Add<TFLEIntXY>(key);
        e->GetterX = fldetail::Getter<int32_t, R>(getX);
        e->SetterX = fldetail::Setter<int32_t, R>(setX);
        e->GetterY = fldetail::Getter<int32_t, R>(getY);
        e->SetterY = fldetail::Setter<int32_t, R>(setY);
        return e;
    }

    // Indexed entries: get(obj, position), set(obj, position, value); the position is the
    // entry's Index, handed over through CurrentIndex.
    template <class G, class S>
    TFLEString *StringAt(const QString &key, int index, G get, S set)
    {
        return Indexed<TFLEString, QString>(key, index, get, set);
    }
    template <class G, class S>
    TFLEColor *ColorAt(const QString &key, int index, G get, S set)
    {
        return Indexed<TFLEColor, uint32_t>(key, index, get, set);
    }

private:
    template <class E, class V, class G, class S>
    E *Simple(const QString &key, G get, S set)
    {
        auto *e = m_set->Add<E>(key);
        e->Getter = fldetail::Getter<V, R>(get);
        e->Setter = fldetail::Setter<V, R>(set);
        return e;
    }
    template <class E, class V, class G, class S>
    E *Indexed(const QString &key, int index, G get, S set)
    {
        auto *e = m_set->Add<E>(key);
        e->Index = index;
        e->Getter = fldetail::Getter<V, R>(get, &fldetail::IndexNow);
        e->Setter = fldetail::Setter<V, R>(set, &fldetail::IndexNow);
        return e;
    }

    TFLSet *m_set;
};
