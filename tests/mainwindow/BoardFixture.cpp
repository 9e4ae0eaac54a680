/*
 * Swaps in recorders for the given screen keys for as long as a FakeScreens lives, and the
 * destructor puts back the openers it saved. Each opening appends a snapshot to openings: the
 * call, the board's member code, the F_YWcode of every row in the lines the board shows, and
 * whether a TfrmMain's order lines are linked. After that it runs the optional during hook.
 */
#include "BoardFixture.h"
#include "BoardStore.h"
#include "Dataset.h"
#include "ufrmMain.h"

FakeScreens::FakeScreens(const QStringList &keys) : m_keys(keys)
{
    for (const QString &key : keys) {
        // m_previous stays index-aligned with m_keys, so the destructor can pair each key with its
        // saved opener, or with none.
        m_previous.append(FindScreen(key));
        RegisterScreen(key, [this, key](const ScreenCall &call) {
            Opening o{key, call, {}, true, {}};
            if (BoardHost *board = call.board) {
                o.memberCode = board->MemberCode();
                // Screen 301 is checked against the receiving lines and every other key against
                // the open-order lines, because those are the lists each screen works on.
                Dataset *lines = key == QLatin1String("301") ? board->ReceivingLines() : board->OpenOrderLines();
                for (int r = 0; lines->active() && r < lines->recordCount(); ++r)
                    o.linesSeen << lines->textAt(r, lines->fieldIndex(QStringLiteral("F_YWcode")));
                if (auto *main = dynamic_cast<TfrmMain *>(board))
                    o.receivingLinked = main->Board()->OrderLinesLinked();
            }
            // The snapshot is stored before during runs, so database changes made by the hook
            // never appear in it.
            openings << o;
            if (during)
                during(call);
        });
    }
}

FakeScreens::~FakeScreens()
{
    // The real screens come back for the next test.
    for (int i = 0; i < m_keys.size(); ++i) {
        if (m_previous[i])
            RegisterScreen(m_keys[i], m_previous[i]);
        else
            UnregisterScreen(m_keys[i]);
    }
}

QStringList FakeScreens::keys() const
{
    QStringList l;
    for (const Opening &o : openings)
        l << o.key;
    return l;
}
