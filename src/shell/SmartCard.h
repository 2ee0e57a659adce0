#pragma once

// Login by smart card: the card object TCard (reading the owner and the
// account identifier, burning and rewriting personal cards), the controller
// TCSCardAuthorize that authorises the card with the database server through
// the procedure sys_login, and the hexadecimal and Triple DES helpers.
//
// The identifier read from a card is only ever bound as a parameter and
// must be 32 hexadecimal digits; the account that logs in after the card
// step must carry the same identifier in Users.UserGUID. A PIN is cleared
// once used, so it never goes to another card.

#include "core/data/CommonSql.h"
#include "core/data/ReadQuery.h"
#include "shell/PCSCConnector.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

class TqxSqlConnection;
class TUser;

// Two-key Triple DES of one block: Key 32 hex digits, Data 16; the result
// 16 upper-case digits. A wrong Key length gives as many "0" as the key has
// (at most 32), a wrong Data length as many as the data has (at most 16).
std::string Encrypt3DES(std::string_view Key, std::string_view Data);
std::string Decrypt3DES(std::string_view Key, std::string_view Data);
// 16 hexadecimal digits from the system's random source when Template has
// 16 characters; otherwise "0" as long as Template (at most 16).
std::string RandomHex16(std::string_view Template);
// 32 hexadecimal digits.
bool IsCardUserKey(std::string_view Key);

// The self-test of the server's card cipher: a block enciphered and
// deciphered again by the database's QX_CIPHER (the server module
// quaxel_udr) against the program's own Triple DES. Passed is false when the
// server answers wrongly or cannot run the cipher; Text says which.
struct TCardCipherTest {
    bool Passed = false;
    std::string Text;
};
namespace qx::db {
class Attachment;
}
TCardCipherTest TestCardCipher(qx::db::Attachment& Attachment);

// The transport issuer code of new cards (setting, "KTRMZWQA" by default).
std::string FactoryIssuerCode();

class TCard {
public:
    explicit TCard(TPCSCConnector& Connector) : Connector(Connector) {}

    TPCSCConnector& Connector;
    int Status = 0;
    int Tries = -1;
    std::string IssuerCode;  // under the administrator key, 16 digits
    std::string Pin;
    std::string AdminKey;  // 32 digits
    std::string CheckString, CheckStringEnc;
    std::string TermKey, CardKey;  // as the server hands them out, 32 digits
    std::string UserInfo;
    std::string UserKey;

    // Neither user file 0x1234 nor 0xABCD is on the card.
    bool IsNewCard();
    // Reads the owner and, with the PIN (or, without one, through the
    // issuer code), the identifier. The PIN is cleared afterwards.
    void ReadCardData();
    bool IsAdminKeyValid() const;
    bool SubmitIssuerCode();

    // The keys derived for this card.
    TBytes DerivedTermKey() const;
    TBytes DerivedCardKey() const;
    TBytes DerivedIssuerCode() const;

    bool Burn();
    bool Rewrite();
};

// A step of the card login on the server: the login procedures keep the
// challenge between their two steps in a table, so each step runs in a
// write transaction of its own (or the connection's global one) and is
// committed at once.
TSelectedRows OpenCardLoginStep(TqxSqlConnection& Connection, const std::string& Sql, const TSqlParamValues& Params);

class TCSCardAuthorize {
public:
    // Without a reader system the system's PC/SC service is used.
    explicit TCSCardAuthorize(std::shared_ptr<qx::devices::CardReaderSystem> System = {});
    ~TCSCardAuthorize();

    bool Ready = false;
    std::string ErrorText;
    bool Authorized = false;
    std::string LastKey;
    int ReaderNum = 0;
    std::unique_ptr<TPCSCConnector> Connector;
    std::unique_ptr<TCard> Card;
    TqxSqlConnection* Connection = nullptr;

    void SetConnection(TqxSqlConnection* C) { Connection = C; }

    // What the PIN window shows.
    struct Screen {
        bool PinPanel = false;       // the PIN panel in front
        std::string Message;         // the memo behind it
        std::string OwnerInfo;       // the owner's information
        bool AcceptEnabled = true;   // "принять"
        std::string Box;             // a message box to show
    };
    Screen View;

    // Connects to the card and prepares the window's content.
    void Prepare();
    // "принять" with the typed PIN: true when the card and the server
    // authorised it (the window then closes with OK).
    bool AcceptPin(std::string Pin);
    // The card was pulled: the authorisation ends.
    void CardRemoved();
    void CardInserted();

    // Shows the PIN window until the card is authorised or the user leaves
    // it; true when authorised. Set by the window layer; without it the
    // step refuses.
    std::function<bool(TCSCardAuthorize&)> Execute;
    // Runs when the card was pulled while the program is in use.
    std::function<void(TCSCardAuthorize&)> OnCardPulled;

private:
    bool serverStep();
    bool serverExchange();
    void showOwner();
};

// What a pulled card does to the logged-in user: the PIN window comes back;
// unless the same card is authorised again, the user is logged out.
std::function<void(TCSCardAuthorize&)> CardPulledHandler(TUser& User);

// Installs the card step of TUser's login: the card must be authorised
// first, and the account that then logs in must carry the card's identifier
// in UserGUID. A card pulled later locks the workplace until a card is
// authorised again; leaving the PIN window then logs the user out.
// Execute is the PIN window. Card events are taken from the message loop.
void InstallCardLogin(TUser& User, std::function<bool(TCSCardAuthorize&)> Execute,
                      std::shared_ptr<qx::devices::CardReaderSystem> System = {});
