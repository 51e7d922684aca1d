// The buffered input engine and the token scanner built on it.
#include "runtime/text_file/text_input.h"

namespace circle {
namespace {

constexpr std::uint8_t kBlankLimit = 0x20;  // bytes up to this one are not token bytes
constexpr std::uint8_t kCtrlZ = 0x1A;

// What a scanner makes of one byte.
enum class Step : std::uint8_t { Take, TakeLast, Stop };

// Hands the buffered bytes to scanner one by one, refilling when the window is used up,
// until the scanner stops or the data ends. A byte is consumed only when taken.
template <class Scanner>
void ScanInput(TextFile& file, Scanner& scanner) {
    if (IoStatus != 0) return;
    if (file.mode != ModeInput) {
        IoStatus = kCodeNotOpenForInput;
        return;
    }
    for (;;) {
        if (file.position == file.limit) {
            if (const std::uint16_t code = file.transferRoutine(file); code != 0) IoStatus = code;
            if (file.position == file.limit) return;
        }
        while (file.position < file.limit) {
            const Step step = scanner(file.buffer[file.position]);
            if (step == Step::Stop) return;
            ++file.position;
            if (step == Step::TakeLast) return;
        }
    }
}

struct TokenScanner {
    Token& token;
    std::uint16_t maxLength;
    bool collecting = false;

    Step operator()(std::uint8_t byte) {
        if (!collecting) {
            if (byte == kCtrlZ) return Step::Stop;
            if (byte <= kBlankLimit) return Step::Take;
            collecting = true;
        } else if (byte <= kBlankLimit) {
            return Step::Stop;
        }
        token.Put(byte);
        return token.length == maxLength ? Step::TakeLast : Step::Take;
    }
};

struct PeekScanner {
    bool tokenByte = false;

    Step operator()(std::uint8_t byte) {
        tokenByte = byte > kBlankLimit;
        return Step::Stop;
    }
};

}  // namespace

Token ReadToken(TextFile& file, std::uint16_t maxLength) {
    Token token{};
    if (maxLength == 0) return token;
    if (maxLength > kMaxTokenLength) maxLength = kMaxTokenLength;
    TokenScanner scanner{token, maxLength};
    ScanInput(file, scanner);
    return token;
}

bool NextIsTokenByte(TextFile& file) {
    PeekScanner scanner;
    ScanInput(file, scanner);
    return scanner.tokenByte;
}

}  // namespace circle
