/*
 * Builds the Shift_JIS texts for the store's failures, repairs and folder commands. A failure's
 * text has up to two parts: a sentence chosen by the cause, with the file or folder put in where
 * the cause names one, and the system's reason chosen by the error number. The remaining functions
 * each fill a fixed text, and nothing here shows a text or keeps any state.
 */
#include "mavo3/store/store_messages.h"

#include <cerrno>
#include <cstring>

#include "mavo3/res/strings.h"
#include "mavo3/res/text_ids.h"
#include "mavo3/store/auto_save_rule.h"
#include "mavo3/store/folder_lock.h"

namespace mavo::store {
namespace {

// The file as a sentence names it, with its path where one is known.
std::string FileName(StoreFile f, const std::string& path) {
    std::string name;
    // Each kind of file has its own case and there is no default, so a compiler that checks
    // switches over enums can point out a new StoreFile without a name.
    switch (f) {
        case StoreFile::kMailbox:
            name = res::Sjis("ﾒｰﾙﾎﾞｯｸｽ");
            break;
        case StoreFile::kIndex:
            name = res::Sjis("ｲﾝﾃﾞｯｸｽ");
            break;
        case StoreFile::kSpool:
            name = res::Sjis("受信したﾒｰﾙのﾌｧｲﾙ");
            break;
        case StoreFile::kJournal:
            name = res::Sjis("作業記録ﾌｧｲﾙ");
            break;
        case StoreFile::kNewFiles:
            name = res::Sjis("ﾌｫﾙﾀﾞの新しいﾌｧｲﾙ");
            break;
        case StoreFile::kRecovery:
            name = res::Sjis("書きかけのﾃｷｽﾄの保存ﾌｧｲﾙ");
            break;
        case StoreFile::kTemporary:
            name = res::Sjis("ﾃﾝﾎﾟﾗﾘﾌｧｲﾙ");
            break;
        case StoreFile::kBody:
            name = res::Sjis("本文の書き込み先");
            break;
        // The plain word for a file, so that a sentence still has a subject when the error names
        // no kind.
        case StoreFile::kNone:
            name = res::Sjis("ﾌｧｲﾙ");
            break;
    }
    // The path follows in parentheses; without one the bare name stands.
    return path.empty() ? name : name + "(" + path + ")";
}

// The system's reason, in Japanese for the errors a user can act on.
std::string SystemReason(int err) {
    switch (err) {
        // No error number means no reason, and StoreErrorText then leaves the second line out.
        case 0:
            return {};
        case ENOSPC:
            return res::Sjis("ﾃﾞｨｽｸに空きがありません。");
        case EDQUOT:
            return res::Sjis("ﾃﾞｨｽｸの使用量の制限を越えました。");
        case EACCES:
        case EPERM:
            return res::Sjis("ｱｸｾｽ権がありません。");
        case EROFS:
            return res::Sjis("読み取り専用のﾃﾞｨｽｸです。");
        case ENOENT:
            return res::Sjis("ﾌｧｲﾙまたはﾃﾞｨﾚｸﾄﾘがありません。");
        case EIO:
            return res::Sjis("ﾃﾞｨｽｸの読み書きでｴﾗｰが起きました。");
        // These three share one text, that the operation did not finish in time.
        case EAGAIN:
        case ETIMEDOUT:
        case EINTR:
            return res::Sjis("時間内に終わりませんでした。");
        case ENOMEM:
            return res::String(res::kMsgNoMemory);
        default:
            // The system's own words, with its number, for anything rarer.
            return res::Format(res::Sjis("ｼｽﾃﾑのｴﾗｰ %1 (%2)"), std::to_string(err),
                               std::strerror(err));
    }
}

// Picks the sentence for the cause. The system's reason is not part of it; StoreErrorText adds
// that.
std::string Sentence(const StoreError& e) {
    // Built ahead for the causes whose sentence names the file; the others leave it unused.
    const std::string file = FileName(e.file, e.path);
    switch (e.cause) {
        case StoreCause::kNone:
            return {};
        case StoreCause::kNoFolderOpen:
            return res::Sjis("ﾌｫﾙﾀﾞが開かれていません。");
        case StoreCause::kReadOnly:
            return res::Sjis("ﾌｫﾙﾀﾞは読み込み専用で開かれています。");
        case StoreCause::kNoHomeDir:
            return res::String(res::kMsgNoHomeDir);
        case StoreCause::kBadFolderName:
            // The same text the folder commands use for a bad name, kept in one place.
            return BadNameText();
        case StoreCause::kNotRegularFile:
            return res::Format(res::Sjis("%1が通常のﾌｧｲﾙではありません。"), file);
        case StoreCause::kOpenFailed:
            return res::Format(res::Sjis("%1を開けません。"), file);
        // The seconds come from the lock's own wait limit, so the text follows a change of it. The
        // division drops fractions: 2500 ms would read as 2 seconds.
        case StoreCause::kInUse:
            return res::Format(res::Sjis("ﾌｫﾙﾀﾞを他のﾌﾟﾛｸﾞﾗﾑが使用中です。(%1 秒待ちました)"),
                               std::to_string(FolderLock::kWaitMs / 1000));
        case StoreCause::kKeepsReplaced:
            return res::Format(res::Sjis("%1が他のﾌﾟﾛｸﾞﾗﾑに置き換えられ続けています。"), file);
        case StoreCause::kReadFailed:
            return res::Format(res::Sjis("%1を読み込めません。"), file);
        case StoreCause::kWriteFailed:
            return res::Format(res::Sjis("%1に書き込めません。"), file);
        case StoreCause::kChangedByOther:
            return res::Sjis("他のﾌﾟﾛｸﾞﾗﾑがﾌｫﾙﾀﾞを変更したため、何もしませんでした。");
        case StoreCause::kIndexRebuilt:
            return res::Sjis(
                "ｲﾝﾃﾞｯｸｽがﾒｰﾙﾎﾞｯｸｽと合わないため作り直しました。\nﾒｰﾙは削除していません。");
        case StoreCause::kIndexMismatch:
            return res::Sjis("ｲﾝﾃﾞｯｸｽがﾒｰﾙﾎﾞｯｸｽと合いません。\n先にｲﾝﾃﾞｯｸｽを作り直してください。");
        // Here e.path goes in by itself as the folder, without the word for a kind of file.
        case StoreCause::kReopenFailed:
            return res::Format(res::Sjis("ﾌｫﾙﾀﾞ(%1)を変更しましたが、開き直せません。"), e.path);
        case StoreCause::kTooLarge:
            return res::Sjis("ﾌｫﾙﾀﾞが 1GB を越えるため保存できません。");
        case StoreCause::kNoSuchMessage:
            return res::Sjis("指定されたﾒｰﾙがありません。");
        case StoreCause::kOwnFolder:
            return res::Sjis("ﾒｰﾙを同じﾌｫﾙﾀﾞにはｺﾋﾟｰできません。");
        case StoreCause::kNotFilingTarget:
            return res::Format(res::Sjis("ﾌｫﾙﾀﾞ(%1)には保存できません。"), e.path);
        // The path already fills %1 as the folder, so FileName gets an empty path and gives only
        // the kind of file for %2.
        case StoreCause::kLinkLeavesHome:
            return res::Format(
                res::Sjis("ﾌｫﾙﾀﾞ(%1)の%2はﾎｰﾑﾃﾞｨﾚｸﾄﾘの外を指すﾘﾝｸのため、読み込みだけ行います。"),
                e.path, FileName(e.file, {}));
    }
    // Reached only by a value without a case above. An enumerator added without its sentence would
    // end here, and StoreErrorText would then show nothing, not even the system's reason.
    return {};
}

}  // namespace

std::string StoreErrorText(const StoreError& e) {
    std::string text = Sentence(e);
    const std::string reason = SystemReason(e.err);
    // A reason is never shown alone: cause kNone gives "" even with an error number set. A full
    // disk during a write gives two lines, the sentence on the file and then the one on disk
    // space.
    if (!text.empty() && !reason.empty())
        text += "\n" + reason;
    return text;
}

// The sentences are joined in a fixed order with nothing between them, so each must end with its
// own full stop. The recovery file's name closes the last one, and nothing may be added after it.
std::string RepairText(bool indexRebuilt, bool terminatorAdded, long long recoveredBytes,
                       std::string_view recoveryFile) {
    std::string t;
    if (indexRebuilt)
        t += res::Sjis("ｲﾝﾃﾞｯｸｽがﾒｰﾙﾎﾞｯｸｽと合わないため作り直しました。");
    if (terminatorAdded)
        t += res::Sjis("最後のﾒｰﾙに終わりの \".\" 行を付けました。");
    // Zero bytes means nothing was moved, and recoveryFile is then ignored.
    if (recoveredBytes > 0)
        t += res::Format(
            res::Sjis("最後のﾒｰﾙの後の書きかけのﾃｷｽﾄ %1 ﾊﾞｲﾄを次のﾌｧｲﾙに移しました: %2"),
            std::to_string(recoveredBytes), recoveryFile);
    return t;
}

std::string ExistsText(std::string_view name) {
    return res::Format(res::Sjis("指定されたﾌｫﾙﾀﾞ(%1)は既に存在します。"), name);
}

std::string SystemRenameText(std::string_view name) {
    return res::Format(res::Sjis("ｼｽﾃﾑ定義のﾌｫﾙﾀﾞ(%1)は変更できません。"), name);
}

std::string SystemDeleteText(std::string_view name) {
    return res::Format(res::Sjis("ｼｽﾃﾑ定義のﾌｫﾙﾀﾞ(%1)は削除できません。"), name);
}

std::string DeleteConfirmText(std::string_view name) {
    return res::Format(res::Sjis("ﾌｫﾙﾀﾞ(%1)を削除します。\nよろしいですか。"), name);
}

std::string ClearConfirmText(std::string_view name) {
    return res::Format(res::Sjis("ﾌｫﾙﾀﾞ(%1)内のﾒｰﾙをｸﾘｱします。\nよろしいですか。"), name);
}

std::string BadNameText() {
    return res::Sjis("ﾌｫﾙﾀﾞ名に使用できない文字が含まれています。");
}

// This text marks its place with "%d", not "%1", hence ReplaceFirst. The number is the list's own
// capacity, so the two cannot drift apart.
std::string TooManyRulesText() {
    return res::ReplaceFirst(res::Sjis("登録数が%dを越えます。"), "%d",
                             std::to_string(AutoSaveList::kCapacity));
}

}  // namespace mavo::store
