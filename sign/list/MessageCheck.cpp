/*
 * Checks the fields of a sign message and puts a message into the renderer's form. Each fault
 * function returns an empty text for a good field and a translated reason for a bad one, which
 * CheckMessage prefixes with the place and throws. RenderMessage checks nothing itself and passes
 * on -1 for an unknown name, so a message of unknown origin goes through CheckMessage first.
 */
#include "sign/list/MessageCheck.h"

#include "sign/list/InputError.h"
#include "sign/Names.h"
#include "sign/list/Printable.h"

#include "render/MessageLine.h"

#include <QCoreApplication>

namespace sign {

render::Message RenderMessage(const ListMessage& message)
{
    return {render::FindName(render::EffectNames, message.effect), message.font, message.size,
            render::FindName(render::StyleNames, message.style), message.text};
}

QString EffectFault(const QString& effect)
{
    if (render::FindName(render::EffectNames, effect) >= 0)
        return {};
    return QCoreApplication::translate("sign", "unknown effect \"%1\"; the effects are %2")
        .arg(Printable(effect), render::EffectNames.join(QStringLiteral(", ")));
}

QString SizeFault(int size)
{
    if (size >= MinSize && size <= MaxSize)
        return {};
    return QCoreApplication::translate("sign", "size %1 is not from %2 to %3").arg(size).arg(MinSize).arg(MaxSize);
}

QString StyleFault(const QString& style)
{
    if (render::FindName(render::StyleNames, style) >= 0)
        return {};
    return QCoreApplication::translate("sign", "unknown style \"%1\"; the styles are %2")
        .arg(Printable(style), render::StyleNames.join(QStringLiteral(", ")));
}

QString TextFault(const QString& text)
{
    if (text.size() <= MaxTextLength)
        return {};
    return QCoreApplication::translate("sign", "message text longer than %1 characters").arg(MaxTextLength);
}

void CheckMessage(const ListMessage& message, const QString& where)
{
    // All four faults are worked out before the loop starts. Their order here decides which one is
    // reported: a bad effect hides a bad size.
    for (const QString& fault : {EffectFault(message.effect), SizeFault(message.size), StyleFault(message.style),
                                 TextFault(message.text)})
        if (!fault.isEmpty())
            throw InputError(QStringLiteral("%1: %2").arg(where, fault).toStdString());
}

} // namespace sign
