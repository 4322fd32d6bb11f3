#pragma once
// TQVRemoteLabel: shows the last text received on one channel, centred and word wrapped;
// "leer" until a text arrives.
#include "uPropertyEditor.h"
#include "uQVControls.h"
#include "uQVFont.h"

#include <QPointer>

class TFileLoad;
class TQVWrapLabel;

class TQVRemoteLabel : public TQVElement
{
    Q_OBJECT
public:
    explicit TQVRemoteLabel(QWidget *owner);

    static TQVRemoteLabel *CreateNew();
    static void EEInit();
    // Registers the project-file section with the loader.
    static void FLInit(TFileLoad &loader);
    static TFLSet *Section() { return s_section; }
    static TEEListing *Listing() { return s_listing; }

    TQVWrapLabel *ValueLabel;

    // Draws the last text; the pending flag stays, so every refresh tick redraws.
    void UpdateDisplay() override;
    void ResetValue() override;
    void Relayout() override;
    TEEListing *GetListing() const override { return s_listing; }
    TQVElement *Duplicate() override;

    TFontValue Font() const;
    void SetFont(const TFontValue &f);

private:
    uint32_t m_fontColor = clDefault;

    static inline QPointer<TEEListing> s_listing;
    static inline TFLSet *s_section = nullptr; // owned by the file loader
};

// What the text display shows before any text.
QString EmptyRemoteText();
