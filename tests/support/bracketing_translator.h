/*
 * Installs itself as a Qt translator on construction and removes itself on destruction, so a test
 * can tell translated text from text that bypassed translation.
 */
#pragma once

#include <QCoreApplication>
#include <QTranslator>

namespace pellora::testing {

// While it lives, translates every text of one context by putting it in brackets.
class BracketingTranslator final : public QTranslator
{
public:
    // The pointer is kept, not the text: context must outlive the translator.
    explicit BracketingTranslator(const char* context) : context_(context)
    {
        QCoreApplication::installTranslator(this);
    }
    ~BracketingTranslator() override { QCoreApplication::removeTranslator(this); }
    BracketingTranslator(const BracketingTranslator&) = delete;
    BracketingTranslator& operator=(const BracketingTranslator&) = delete;

    // No file is loaded, so the base class would report empty, and Qt sends no LanguageChange
    // event for an empty translator.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char*, int) const override
    {
        // "Open" becomes "[Open]"; for another context the null string lets Qt try the next
        // translator.
        return qstrcmp(context, context_) == 0 ? QStringLiteral("[%1]").arg(QString::fromUtf8(sourceText))
                                               : QString();
    }

private:
    const char* context_;
};

} // namespace pellora::testing
