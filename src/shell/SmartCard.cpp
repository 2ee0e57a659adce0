/*
 * Logs users in with a smart card and writes such cards. TCard reads, burns and rewrites one card
 * through the connector, deriving keys with triple DES from AdminKey and, for the term key, the
 * user's key. TCSCardAuthorize drives the login: Prepare and the card events fill View, AcceptPin
 * reads the key with the PIN, and serverExchange passes the proof between card and database.
 * InstallCardLogin creates the controller at the first login, with a timer that passes on the
 * reader's queued events. Status and Tries carry card results from TCard to the messages in View.
 */
#include "shell/SmartCard.h"

#include "core/data/ModifySettingU.h"
#include "core/data/ReadQuery.h"
#include "core/data/StrProc.h"
#include "core/data/qxSqlConnection.h"
#include "users/User.h"
#include "platform/ui/Components.h"

#include <openssl/rand.h>

#include <algorithm>

namespace {

// Burn adds the key file first and the info file second, and the reads and writes then address
// them as 0 and 1, so that order must hold.
constexpr uint16_t kKeyFile = 0x1234, kInfoFile = 0xABCD;

std::string des3Hex(std::string_view Key, std::string_view Data, bool Encrypt) {
    // Takes hex text: 32 digits of key make 16 bytes, 16 digits of data make one 8-byte block.
    // Input of another length gives zeros in place of an error, as many as that input has
    // characters, but at most 32 for the key and 16 for the data.
    if (Key.size() != 32) return std::string(std::min<size_t>(Key.size(), 32), '0');
    if (Data.size() != 16) return std::string(std::min<size_t>(Data.size(), 16), '0');
    const TBytes key = HexToBin(Key), data = HexToBin(Data);
    // Catches text of the right length that does not convert to the full number of bytes.
    if (key.size() != 16 || data.size() != 8) return std::string(16, '0');
    return BinToHex(qx::devices::des3Block(key, data, Encrypt));
}

TBytes bytes(std::string_view Text) { return TBytes(Text.begin(), Text.end()); }
std::string text(const TBytes& B) { return std::string(B.begin(), B.end()); }

} // namespace

std::string Encrypt3DES(std::string_view Key, std::string_view Data) { return des3Hex(Key, Data, true); }
std::string Decrypt3DES(std::string_view Key, std::string_view Data) { return des3Hex(Key, Data, false); }

std::string RandomHex16(std::string_view Template) {
    // The template counts by its length alone; its characters are not used. With 16 of them the
    // result is 8 random bytes as 16 hex digits.
    if (Template.size() != 16) return std::string(std::min<size_t>(Template.size(), 16), '0');
    TBytes b(8);
    // RAND_bytes returns 1 on success; on anything else the buffer must not be used, so the call
    // throws.
    if (RAND_bytes(b.data(), 8) != 1) throw std::runtime_error("Нет случайных чисел системы");
    return BinToHex(b);
}

bool IsCardUserKey(std::string_view Key) {
    return Key.size() == 32 && std::all_of(Key.begin(), Key.end(), [](char c) {
               // The cast matters: isxdigit is undefined for a negative char, which a non-ASCII
               // letter can be.
               return std::isxdigit(static_cast<unsigned char>(c));
           });
}

std::string FactoryIssuerCode() {
    std::string code = "KTRMZWQA";
    // Without the common settings the built-in default stands.
    if (csCommonSetting)
        csCommonSetting->ReadString("SMARTCARD", "FACTORYISSUERCODE", code, "KTRMZWQA",
                                    "Транспортный код эмитента новых смарт-карт");
    return code;
}

// ---------------------------------------------------------------------------
// TCard

bool TCard::IsNewCard() {
    int s = 0;
    // Both files are tried, and one found is enough for the card not to count as new.
    const bool key = Connector.SelectFileById(kKeyFile, s);
    const bool info = Connector.SelectFileById(kInfoFile, s);
    return !key && !info;
}

void TCard::ReadCardData() {
    // Cleared first, so that an empty UserKey afterwards tells AcceptPin that the read failed.
    UserKey.clear();
    UserInfo.clear();
    // The PIN is taken out of the field and serves one read. Burn and Rewrite use Pin too, so it
    // must be set again before them.
    const std::string pin = std::exchange(Pin, std::string());
    if (IsNewCard()) return;
    // Both files are readable after the PIN only, so the PIN goes first: the
    // typed one, or (administration) the one stored on the card, read after
    // the issuer code.
    if (!pin.empty()) {
        // A refused PIN ends the read here, with Status and Tries left for the caller's message.
        if (!Connector.SubmitPIN(bytes(pin), Status, Tries)) return;
    } else if (SubmitIssuerCode()) {
        TBytes stored;
        Connector.ReadPIN(Status, stored);
        if (!Connector.SubmitPIN(stored, Status, Tries)) return;
    }
    TBytes info, key;
    // A separate status for the two reads, so that the result of the PIN in Status is not
    // overwritten.
    int status = 0;
    if (Connector.ReadUserFile(1, info, status)) UserInfo = text(info);
    if (Connector.ReadUserFile(0, key, status)) UserKey = text(key);
}

bool TCard::IsAdminKeyValid() const {
    // The key is tried on a known pair: decrypting CheckStringEnc must give CheckString. The
    // length is tested first because Decrypt3DES answers a wrong length with filler, not with an
    // error.
    return AdminKey.size() == 32 && Decrypt3DES(AdminKey, CheckStringEnc) == CheckString;
}

bool TCard::SubmitIssuerCode() {
    // With a wrong AdminKey nothing is sent to the card.
    if (!IsAdminKeyValid()) return false;
    return Connector.SubmitIC(DerivedIssuerCode(), Status, Tries);
}

TBytes TCard::DerivedTermKey() const {
    TBytes out;
    // TermKey is handled in halves, digits 0 to 15 and 16 to 31. Each half is decrypted with
    // AdminKey and the result encrypted with UserKey, which gives 8 bytes, 16 in all; the key thus
    // depends on the user. The min keeps substr from throwing when TermKey is too short for the
    // second half.
    for (int h = 0; h < 2; ++h) {
        const TBytes half = HexToBin(Encrypt3DES(UserKey, Decrypt3DES(AdminKey, std::string_view(TermKey).substr(
                                                                               std::min<size_t>(TermKey.size(), h * 16), 16))));
        out.insert(out.end(), half.begin(), half.end());
    }
    return out;
}

TBytes TCard::DerivedCardKey() const {
    TBytes out;
    // Works as DerivedTermKey does but without the UserKey step, so the result does not depend on
    // the user.
    for (int h = 0; h < 2; ++h) {
        const TBytes half = HexToBin(
            Decrypt3DES(AdminKey, std::string_view(CardKey).substr(std::min<size_t>(CardKey.size(), h * 16), 16)));
        out.insert(out.end(), half.begin(), half.end());
    }
    return out;
}

TBytes TCard::DerivedIssuerCode() const { return HexToBin(Decrypt3DES(AdminKey, IssuerCode)); }

bool TCard::Burn() {
    // Burning needs a new card and an AdminKey that passes its check, and UserKey, UserInfo and
    // Pin must be filled in beforehand. The first refused step ends it with false and leaves its
    // result in Status.
    if (!IsNewCard() || !IsAdminKeyValid()) return false;
    auto& c = Connector;
    const TBytes term = DerivedTermKey(), card = DerivedCardKey();
    // Cuts a 16-byte key into the 8-byte halves that the connector writes one at a time.
    auto left = [](const TBytes& k) { return TBytes(k.begin(), k.begin() + 8); };
    auto right = [](const TBytes& k) { return TBytes(k.begin() + 8, k.end()); };
    // A new card still answers to the factory issuer code. The write that follows replaces it with
    // the derived one, which SubmitIssuerCode presents from then on.
    if (!c.SubmitIC(bytes(FactoryIssuerCode()), Status, Tries)) return false;
    if (!c.WriteIC(DerivedIssuerCode(), Status) || !c.WritePIN(bytes(Pin), Status)) return false;
    if (!c.WriteTermKeyLeft(left(term), Status) || !c.WriteTermKeyRight(right(term), Status)) return false;
    if (!c.WriteCardKeyLeft(left(card), Status) || !c.WriteCardKeyRight(right(card), Status)) return false;
    for (uint16_t id : {kKeyFile, kInfoFile}) {
        TUserFileDescriptor d;
        // A record of 32 bytes takes the 32 hex digits of a user key whole.
        d.RecordLength = 32;
        d.RecordCount = 10;
        ByteToFlags(0x40, d.Read);
        ByteToFlags(0x80, d.Write);
        d.FileId = id;
        if (!c.AddUserFile(d, Status)) return false;
    }
    if (!c.WriteUserFile(0, bytes(UserKey), Status) || !c.WriteUserFile(1, bytes(UserInfo), Status)) return false;
    bool flags[16] = {};
    flags[1] = flags[2] = true;
    // The options go last, after the keys and files are in place.
    return c.WriteOptions(flags, Status);
}

bool TCard::Rewrite() {
    if (IsNewCard()) return false;
    auto& c = Connector;
    // The term key depends on UserKey, so it has to be written again together with the user's
    // data.
    const TBytes term = DerivedTermKey();
    // The chain stops at the first failure, so nothing is written unless the issuer code was
    // accepted. The card key, the issuer code and the options are left as they were.
    return SubmitIssuerCode() && c.WriteTermKeyLeft(TBytes(term.begin(), term.begin() + 8), Status) &&
           c.WriteTermKeyRight(TBytes(term.begin() + 8, term.end()), Status) && c.WritePIN(bytes(Pin), Status) &&
           c.WriteUserFile(0, bytes(UserKey), Status) && c.WriteUserFile(1, bytes(UserInfo), Status);
}

// ---------------------------------------------------------------------------
// TCSCardAuthorize

TCSCardAuthorize::TCSCardAuthorize(std::shared_ptr<qx::devices::CardReaderSystem> System)
    : Connector(std::make_unique<TPCSCConnector>(std::move(System))) {
    // The handlers hold this, so the object must stay where it was built; InstallCardLogin keeps
    // it behind a unique_ptr. With QueueNotifications on, events wait until ProcessNotifications
    // is called.
    Connector->OnCardInserted = [this](TPCSCConnector&) { CardInserted(); };
    Connector->OnCardRemoved = [this](TPCSCConnector&) { CardRemoved(); };
    Connector->QueueNotifications = true;
    if (!Connector->Init()) {
        ErrorText = "не удалось инициализировать кард-ридер";
        return;
    }
    Connector->SetUseReaderNum(ReaderNum);
    if (!Connector->Open()) {
        ErrorText = "ошибка доступа к кард-ридеру";
        return;
    }
    // Card is made last: Ready means that it exists, and after a failure above it is null and
    // ErrorText has the reason.
    Card = std::make_unique<TCard>(*Connector);
    Ready = true;
}

TCSCardAuthorize::~TCSCardAuthorize() { Connector->Close(); }

void TCSCardAuthorize::showOwner() {
    Card->ReadCardData();
    View.OwnerInfo = Card->UserInfo;
    View.PinPanel = true;
}

void TCSCardAuthorize::Prepare() {
    // Starts from a fresh View, so that nothing of an earlier attempt, such as AcceptEnabled
    // turned off, is carried over.
    View = {};
    Connector->Connect();
    if (Card->IsNewCard()) {
        View.Message = "\r\n\r\nдоступ заблокирован.\r\nвставьте карту для продолжения";
        View.PinPanel = false;
    } else {
        showOwner();
    }
}

void TCSCardAuthorize::CardInserted() {
    if (!Connector->Connect()) {
        View.Box = "ошибка доступа к карте";
    } else if (Card->IsNewCard()) {
        View.Message = "вставлена не корректная карта";
        View.PinPanel = false;
    } else {
        showOwner();
    }
}

void TCSCardAuthorize::CardRemoved() {
    Connector->Close();
    Connector->Open();
    // Authorized is dropped and the PIN cleared before OnCardPulled runs, since the handler may
    // start a new login and read Authorized afterwards.
    Authorized = false;
    if (Card) Card->Pin.clear();
    if (OnCardPulled) OnCardPulled(*this);
}

bool TCSCardAuthorize::AcceptPin(std::string Pin) {
    View.Box.clear();
    if (Pin.empty()) {
        View.Box = "введите PIN";
        return false;
    }
    Card->Pin = std::move(Pin);
    Card->ReadCardData();
    View.OwnerInfo = Card->UserInfo;
    // The key is empty when the read failed. Tries = -1 is tested first, as it would also pass for
    // less than 3: it shows the status text, while 2 left turns AcceptEnabled off and 5 left shows
    // the number.
    if (Card->UserKey.empty()) {
        if (Card->Tries == -1) {
            View.Box = "Произошла ошибка!\n\rнемедленно обратитесь к системному администратору\n\r" +
                       TPCSCConnector::StatusText(Card->Status);
        } else if (Card->Tries < 3) {
            View.Box = "осталось мало попыток, обратитесь к администратору!";
            View.AcceptEnabled = false;
        } else {
            View.Box = "неправильный PIN\n\rосталось попыток: " + std::to_string(Card->Tries);
        }
        return false;
    }
    return serverStep();
}

// The message of a database error for the PIN window: the text of the
// procedures' own exception when they raised one (the server lacks the
// cipher module), else the engine's text.
static std::string serverErrorText(const std::string& Text) {
    const std::string mark = "-QX_CARD_MODULE\n-";
    const size_t at = Text.find(mark);
    if (at == std::string::npos) return Text;
    // The text wanted runs from the mark to the next line break. If there is none, find gives npos
    // and substr runs to the end of the text.
    const size_t from = at + mark.size();
    return Text.substr(from, Text.find('\n', from) - from);
}

TCardCipherTest TestCardCipher(qx::db::Attachment& Attachment) {
    // A two-key test block; the program's own cipher is the reference.
    const std::string key = "0123456789ABCDEFFEDCBA9876543210", block = "4E6F772069732074";
    // The test runs both ways: the server must encipher block to sealed and decipher sealed to
    // block. A database error, too, comes back as a failed result and not as an exception.
    const std::string sealed = Encrypt3DES(key, block);
    TCardCipherTest result;
    try {
        qx::db::Transaction tx(Attachment, {.readOnly = true});
        const std::string server =
            Trim(qx::db::selectValue(Attachment, tx, "SELECT QX_CIPHER(:K, :D, 1) FROM RDB$DATABASE",
                                     {{"K", qx::db::Value(key)}, {"D", qx::db::Value(block)}})
                     .asString());
        const std::string back =
            Trim(qx::db::selectValue(Attachment, tx, "SELECT QX_CIPHER(:K, :D, 0) FROM RDB$DATABASE",
                                     {{"K", qx::db::Value(key)}, {"D", qx::db::Value(sealed)}})
                     .asString());
        // Compared in upper case, so that the case of the server's hex digits does not matter.
        result.Passed = UpperCaseAnsi(server) == sealed && UpperCaseAnsi(back) == block;
        result.Text = result.Passed ? "self-test passed (server module quaxel_udr)"
                                    : "self-test FAILED: the server enciphers " + block + " as " + server +
                                          " instead of " + sealed;
    } catch (const std::exception& e) {
        std::string why = serverErrorText(e.what());
        // Keeps the result on one line.
        std::replace(why.begin(), why.end(), '\n', ' ');
        result.Text = "self-test FAILED: " + why;
    }
    return result;
}

bool TCSCardAuthorize::serverStep() {
    // A database error ends the attempt with its text in the window; the
    // card stays in and the user may try again.
    try {
        return serverExchange();
    } catch (const std::exception& e) {
        Authorized = false;
        View.PinPanel = false;
        View.Message = "не удалось авторизоваться\r\n" + serverErrorText(e.what());
        return false;
    }
}

TSelectedRows OpenCardLoginStep(TqxSqlConnection& Connection, const std::string& Sql, const TSqlParamValues& Params) {
    if (!Connection.Connected()) Connection.Open();
    // A global transaction already open is joined and left for its owner to end; otherwise the
    // step runs in its own, committed here or rolled back on an error.
    const bool own = !Connection.IsGlobalTransaction;
    TTransactionDesc tx = own ? Connection.StartStatementTransaction() : Connection.GlobalTransDesc;
    try {
        TReadQuery q;
        q.SetSQLConnection(&Connection);
        q.JoinTransactionLevel = static_cast<int16_t>(tx.TransactionID);
        q.SetSQL(Sql);
        for (const auto& [name, value] : Params) q.ParamByName(name) = value;
        // The rows are taken out and the query closed before the step's own transaction is
        // committed.
        TSelectedRows rows = q.OpenRows();
        q.close();
        if (own) Connection.CommitTrans(tx);
        return rows;
    } catch (...) {
        if (own) Connection.RollbackTrans(tx);
        throw;
    }
}

bool TCSCardAuthorize::serverExchange() {
    Authorized = false;
    // A key of the wrong form or a missing connection ends the attempt before the session with the
    // card starts or the server is asked.
    if (!IsCardUserKey(Card->UserKey) || !Connection) {
        View.PinPanel = false;
        View.Message = "не удалось авторизоваться";
        return false;
    }
    // Upper case from here on, so that the same card gives an equal LastKey in CardPulledHandler,
    // however its digits are written.
    const std::string key = UpperCaseRus(Card->UserKey);
    int status = 0, tries = -1;
    TBytes random;
    // The card's random bytes go to the server with the user key, and the server returns two
    // values. Authenticate hands them to the card, and the card's answer goes back in the second
    // call for the server to judge.
    Connector->StartSession(status, random);
    const TSelectedRows first =
        OpenCardLoginStep(*Connection, "select * from sys_login(:UserKey, :Data, 1)",
                          {{"UserKey", qx::db::Value(key)}, {"Data", qx::db::Value(BinToHex(random))}});
    // Both of the first two columns are read below, so a shorter row is a failure as well.
    if (first.Empty() || first.Rows[0].size() < 2) {
        View.PinPanel = false;
        View.Message = "не удалось авторизоваться";
        return false;
    }
    TBytes answer;
    if (!Connector->Authenticate(HexToBin(first.Rows[0][0].asString()), HexToBin(first.Rows[0][1].asString()),
                                 status, tries, answer)) {
        // tries starts at -1, so 0 or more means that a count came back; otherwise the status
        // explains the failure.
        View.Message = tries >= 0 ? "авторизация отвергнута картой\r\nпопыток осталось: " + std::to_string(tries)
                                  : "ошибка авторизации\r\n" + TPCSCConnector::StatusText(status);
        return false;
    }
    const TSelectedRows second = OpenCardLoginStep(
        *Connection, "select * from sys_login('00000000000000000000000000000000', :Data, 2)",
        {{"Data", qx::db::Value(BinToHex(answer))}});
    if (second.Empty() || Trim(second.Rows[0][0].asString()) != "Yes") {
        View.PinPanel = false;
        View.Message = "не удалось авторизоваться";
        return false;
    }
    // Set only after the server's "Yes", together with the key it belongs to.
    Authorized = true;
    LastKey = key;
    return true;
}

// ---------------------------------------------------------------------------

std::function<void(TCSCardAuthorize&)> CardPulledHandler(TUser& User) {
    return [&User](TCSCardAuthorize& c) {
        if (!User.IsLogged) return;
        // The user stays logged in only if Execute ends with the same card: another user's valid
        // card sets Authorized but brings a different LastKey, and LogOut follows. User is held by
        // reference and must outlive the handler.
        const bool back = c.Execute && c.Execute(c) && c.Authorized && c.LastKey == User.CardUserKey;
        if (!back) User.LogOut();
    };
}

void InstallCardLogin(TUser& User, std::function<bool(TCSCardAuthorize&)> Execute,
                      std::shared_ptr<qx::devices::CardReaderSystem> System) {
    struct State {
        std::unique_ptr<TCSCardAuthorize> controller;
        // Declared after the controller and so destroyed before it: the timer's handler refers to
        // the controller and must not outlive it.
        std::unique_ptr<qx::ui::Timer> poll;
    };
    // Shared with the step below, which keeps the controller and the timer alive between logins.
    auto state = std::make_shared<State>();
    SetCardAuthorizeStep([state, System, Execute, &User](TUser& U, std::string& ErrorText) {
        if (!state->controller) {
            state->controller = std::make_unique<TCSCardAuthorize>(System);
            TCSCardAuthorize& c = *state->controller;
            c.SetConnection(&U.Connection());
            c.Execute = Execute;
            c.OnCardPulled = CardPulledHandler(User);
            state->poll = std::make_unique<qx::ui::Timer>();
            state->poll->setInterval(250);
            state->poll->OnTimer = [&c](qx::ui::Component*) { c.Connector->ProcessNotifications(); };
        }
        TCSCardAuthorize& c = *state->controller;
        if (!c.Ready) {
            ErrorText = c.ErrorText;
            return false;
        }
        // A true from Execute is not enough; the exchange with the server must have set Authorized
        // as well.
        if (!c.Execute || !c.Execute(c) || !c.Authorized) {
            ErrorText = "Вход по смарт-карте не выполнен";
            return false;
        }
        // CardPulledHandler later compares this key with that of the card put back.
        U.CardUserKey = c.LastKey;
        return true;
    });
}
