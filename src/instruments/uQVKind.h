#pragma once
// TQVKind: what every instrument kind has once per kind. Kind C derives from TQVKind<C, Base>
// (Base: the instrument base or a shared part of it) and supplies
//     static constexpr char SectionName[] = "QVNUMERICDISP";
//     static void Describe(TKindSettings<C> &s); // its settings, declared once
// and gets its creation on the current sheet, its property listing and file section made from
// Describe, the copy through the section, and its type tag.
#include "uFileLoader.h"
#include "uPropertyEditor.h"
#include "uQVControls.h"
#include "uQVSettings.h"

#include <QPointer>
#include <utility>

template <class C, class Base = TQVElement> class TQVKind : public Base
{
public:
    // owner and what else the base takes; an owner first, so that this is never a copy.
    template <class... A>
    explicit TQVKind(QWidget *owner, A &&...args) : Base(owner, std::forward<A>(args)...)
    {
        this->TypeTag = QString::fromLatin1(C::staticMetaObject.className());
        this->QVFileLoadSet = s_section;
    }

    // A new instrument of the kind on the current sheet, shown; null without a sheet.
    static C *CreateNew() { return TQVElement::template CreateOnCurrentSheet<C>(); }
    static void EEInit()
    {
        TKindSettings<C> s;
        C::Describe(s);
        s_listing = s.BuildListing();
    }
    // Registers the kind's file section with the loader.
    static void FLInit(TFileLoad &loader)
    {
        TKindSettings<C> s;
        C::Describe(s);
        s_section = loader.AddSet(QString::fromLatin1(C::SectionName),
                                  [] { return TFLItem::Of<TQVElement>(CreateNew()); });
        s.BuildSection(s_section);
    }
    static TFLSet *Section() { return s_section; }
    static TEEListing *Listing() { return s_listing; }

    TEEListing *GetListing() const override { return s_listing; }
    TQVElement *Duplicate() override { return this->DuplicateInto(CreateNew()); }

private:
    static inline QPointer<TEEListing> s_listing;
    static inline TFLSet *s_section = nullptr; // owned by the file loader
};
