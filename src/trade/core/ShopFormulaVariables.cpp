// The variables formula editors offer for the columns of a table kind.

#include "trade/core/Shop.h"
#include "platform/os/NameValue.h"

#include "core/data/ModifySettingU.h"
#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "platform/os/TextCase.h"

#include <algorithm>

namespace {

// The name part of a line NAME=description.
std::string lineName(const std::string& Line) { return qx::os::nameOf(Line); }

// Compares the name before the equals sign in upper case, Cyrillic letters included, so
// "main.prim=..." counts as the name "MAIN.PRIM". The search runs over the caller's whole list, so
// names that stood there before the call count as taken too.
bool hasName(const std::vector<std::string>& List, const std::string& Name) {
    for (const std::string& l : List)
        if (UpperCaseRus(lineName(l)) == UpperCaseRus(Name)) return true;
    return false;
}


// Each entry is NAME=description. The name part also reserves the name: a user-defined header
// field with FieldName PRIM becomes MAIN.PRIM, is found here by hasName and is not offered a
// second time. An entry removed from this table lets the description from DefineSprFields show
// through instead.
const char* const kMainLines[] = {
    "MAIN.ID=Идентификатор документа",
    "MAIN.DATEDOC=Дата документа",
    "MAIN.NDOC=Номер документа",
    "MAIN.IDTYPE1=Объект учета по дебету",
    "MAIN.IDTYPE2=Объект учета по кредиту",
    "MAIN.IDSPR1=Аналитика по дебету",
    "MAIN.IDSPR2=Аналитика по кредиту",
    "MAIN.NAMETYPE1=Наименование объекта учета по дебету",
    "MAIN.NAMETYPE2=Наименование объекта учета по кредиту",
    "MAIN.NAMESPR1=Наименование аналитики по дебету",
    "MAIN.NAMESPR2=Наименование аналитики по кредиту",
    "MAIN.SUMMA=Сумма по документу",
    "MAIN.SUMMA2=Сумма по документу (вторая)",
    "MAIN.PRIM=Примечание",
    "MAIN.COUNTROW=Количество строк в документе",
    "MAIN.SUMZ=Сумма в закупочных ценах",
    "MAIN.IDMOVES=Вид движения",
    "MAIN.ISNP=Признак: с налогом продаж",
    "MAIN.SUMMANP=Сумма налога с продаж",
    "MAIN.SROKOPL=Срок оплаты",
    "MAIN.N_SF=Номер счет-фактуры",
    "MAIN.SUMMAOPL=Сумма оплаты",
    "MAIN.SUMMABACK=Сумма возврата",
    "MAIN.SUMMANDS=Сумма НДС",
    "MAIN.IDOWNERDOC=Филиал - владелец документа",
    "MAIN.IDINOWNER=ID документа в филиале-владельце",
    "MAIN.STATUS=Статус документа",
    "MAIN.TYPECENAINDOC=Тип цены в документе",
    "MAIN.IDMODELCALC=Модель расчета",
    "MAIN.CURSV=Курс валюты",
    "MAIN.SUMMAV=Сумма в валюте",
    "MAIN.IDCURRENCY=Валюта документа",
    "MAIN.SUMMABACKBYDOC=Сумма возврата по документу",
    "MAIN.KOLINVOICE=Количество по заказу",
    "MAIN.KOLINVOICEOUT=Количество отгружено по заказу",
    "MAIN.SUMMANDS_Z=Сумма НДС в закупочных ценах",
    "MAIN.ISINVOICE=Признак документа-заказа",
    "MAIN.DATEINVOICE=Срок резервирования по заказу",
    "MAIN.KOLNOACTUAL=Количество неактуально по заказу",
    "MAIN.SUMMAINVOICETOOPL=Сумма заказа к оплате",
    "MAIN.SUMMAINVOICEOUT=Сумма отгрузки по заказу",
    "MAIN.SUMMANDS10=Сумма НДС по ставке 10%",
    "MAIN.SUMMANDS18=Сумма НДС по ставке 18%",
    "MAIN.SUMMANDS20=Сумма НДС по ставке 20%",
    "MAIN.SUMMA0=Сумма без НДС (ставка 0%)",
    "MAIN.SUMMA10=Сумма по ставке НДС 10%",
    "MAIN.SUMMA18=Сумма по ставке НДС 18%",
    "MAIN.SUMMA20=Сумма по ставке НДС 20%",
    "MAIN.SUMMATOOPL1=Сумма к оплате по дебету",
    "MAIN.SUMMATOOPL2=Сумма к оплате по кредиту",
    "MAIN.BUHSTATE=Состояние бухгалтерских проводок",
    "MAIN.IDREESTRFIELDINDOC=Дополнительная информация в документе",
    "MAIN.IDREESTRFIELDS=Дополнительная информация по реестру",
    "MAIN.SUMMATOSTORNO1=Сумма к сторнированию по дебету",
    "MAIN.SUMMATOSTORNO2=Сумма к сторнированию по кредиту",
    "MAIN.ISKKM=Признак: пробит чек на ККМ",
    "MAIN.DATETIME_KKM=Дата и время пробития чека",
    "MAIN.IDUSERCONNECTION=ID сессии, текущей при последнем изменении документа",
    "MAIN.KKM_NKKM=Номер ККМ",
    "MAIN.KKM_KL=Номер смены ККМ",
    "MAIN.KKM_POK=Номер покупки ККМ",
};

// The cost-price column is absent on purpose: its name comes from the settings, and
// FillFormulaVariables adds it after these lines.
const char* const kDocLines[] = {
    "DOC.ID=ID строки документа",
    "DOC.IDDOC=ID заголовка документа",
    "DOC.IDLABEL=Идентифиатор товара",
    "DOC.KOL=Количество по строке",
    "DOC.INPUTKOL=Количество по строке в штуках",
    "DOC.INPUTKOLLARGE=Количество по строке в пачках",
    "DOC.ED=Единица измерения",
    "DOC.CENA=Цена",
    "DOC.SUMMA=Сумма (включая все налоги)",
    "DOC.PROC_NAC=Процент розничной наценки",
    "DOC.CENA_NAC=Сумма розничной наценки за одну штуку",
    "DOC.SUMMA_NAC=Сумма розничной наценки ",
    "DOC.CENA_R=Розничная ценаы",
    "DOC.CENASEB=Себестоимость за одну штуку",
    "DOC.CENAPRICE=Цена прайса на момент выписки документа",
    "DOC.SKIDKA=Процент скидки от цены прайса",
    "DOC.NPRICE=Номер колонки прайса, по которой считалась цена ",
    "DOC.CENAP=Цена поставщика, от которой считалась наценка (если цена на товар рассчитывалась как наценка к цене поставщика)",
    "DOC.NAKIDKA=Процент наценки к цене поставщика (если цена на товар рассчитывалась как наценка к цене поставщика)",
    "DOC.NP=Процент налога с продаж (если документ выписан с налогом продаж)",
    "DOC.SUMMANP=Сумма налога с продаж",
    "DOC.SUMMAOUTNP=Сумма по строке без налога с продаж",
    "DOC.NDS=Процент НДС",
    "DOC.CENAOUTNDS=Цена без НДС, НП",
    "DOC.SUMMANDS=Сумма НДС по строке",
    "DOC.SUMMAOUTNDS=Сумма без НДС по строке",
    "DOC.KOLBACK=Количество возвращено по накладной",
    "DOC.IDROWBACK=Идентификатор строки, по которой возвращен товар (Если накладая оформлена как возвратная)",
    "DOC.IDDOCBACK=Идентификатор документа, по которому возвращен товар (Если накладая оформлена как возвратная)",
    "DOC.CENAV=Цена в валюте (Если валюта документа отличается от основной)",
    "DOC.SUMMAV=Сумма в валюте (Если валюта документа отличается от основной)",
    "DOC.KOLINVOICEOUT=Количество отгружено по строке заказа (Если документ - заказ)",
    "DOC.KOLNOACTUAL=Количество неактуально по строке заказа (Если документ - заказ)",
    "DOC.IDDOCINVOICE=Идентификатор заказа, по которому прошла отгрузка товара (Если накладая - отгрузка по заказу)",
    "DOC.IDROWINVOICE=Идентификатор строки заказа, по которому прошла отгрузка товара (Если накладая - отгрузка по заказу",
    "DOC.PRIM=Примечание в строке документа",
    "DOC.NOTDEL=Номер отдела ККМ (Если по накладной пробит чек)",
};

} // namespace

// Appends to List without clearing it, so a caller can gather several kinds in one list. The kind
// is matched in upper case, "main" working like "MAIN", and a kind other than MAIN, DOC or LABEL
// leaves the list as it was. The fixed names go in first and the user-defined fields after them,
// which is what lets a fixed description win over a field of the same name.
void TShop::FillFormulaVariables(std::vector<std::string>& List, std::string_view TableKind) {
    const std::string kind = UpperCaseRus(TableKind);
    if (kind == "MAIN") {
        for (const char* line : kMainLines) List.push_back(line);
        // Every user-defined header field, closed ones too: old documents keep their values.
        const TSelectedRows rows = SelectRows(Connection().Name(),
                                              "SELECT FieldName,FieldNote FROM DefineSprFields WHERE TableName='MAIN' ");
        for (size_t r = 0; r < rows.Rows.size(); ++r) {
            // Field names are trimmed and put in upper case before the prefix, so a stored "
            // myfield " is offered as MAIN.MYFIELD.
            const std::string name = "MAIN." + qx::os::upperLatin(Trim(rows.Field(r, "FIELDNAME").asString()));
            // The check looks at the growing list, so it catches both the fixed names and an
            // earlier row of this same query.
            if (!hasName(List, name)) List.push_back(name + "=" + rows.Field(r, "FIELDNOTE").asString());
        }
        return;
    }
    if (kind == "DOC") {
        for (const char* line : kDocLines) List.push_back(line);
        // The cost-price columns are named by the costing settings, read afresh: they may change meanwhile.
        std::string in = "SUMMASEB", out = "SUMMASEB";
        // Without the settings object both names keep the default SUMMASEB, and the list still
        // offers a cost-price column.
        if (csCommonSetting) {
            csCommonSetting->ReadString("СЕБЕСТОИМОСТЬ", "FieldSummaSebIn", in, "SUMMASEB",
                                        "Поле в приходных документах с суммой себестоимости");
            csCommonSetting->ReadString("СЕБЕСТОИМОСТЬ", "FieldSummaSebOut", out, "SUMMASEB",
                                        "Поле в расходных документах с суммой себестоимости");
        }
        in = UpperCaseRus(Trim(in));
        out = UpperCaseRus(Trim(out));
        // A setting that holds only blanks is empty after the trim. Without this fallback the list
        // would get the nameless entry "DOC.".
        if (in.empty()) in = "SUMMASEB";
        if (out.empty()) out = "SUMMASEB";
        // One column may serve both directions. With SUMMASEB in both settings a single line
        // describes it; with SUMMASEB for incoming and, say, SEBOUT for outgoing documents there
        // are two lines, each naming its direction. The comparison comes after the trim and the
        // upper case, so a difference in spelling alone does not split them.
        if (in == out) {
            List.push_back("DOC." + in + "=Себестоимость по строке документа");
        } else {
            List.push_back("DOC." + in + "=Себестоимость по строке приходного документа");
            List.push_back("DOC." + out + "=Себестоимость по строке расходного документа");
        }
        return;
    }
    if (kind != "LABEL") return;
    // The user's own term for the pack coefficient goes into the two descriptions below, so the
    // editor shows the same wording as the setting behind LargeKoefName.
    const std::string pack = LargeKoefName;
    for (const char* line :
         {"LABEL.ID=ID номенклатуры", "LABEL.CODE=Код ", "LABEL.BARCODE=Штрих-код ", "LABEL.FULLNAME=Полное наименование ",
          "LABEL.ED=Единица измерения", "LABEL.NACENKA=Наценка по умолчанию на товар",
          "LABEL.NACENKA1=Нижний предел диапазона наценки", "LABEL.NACENKA2=Верхний предел диапазона наценки",
          "LABEL.NP=Ставка налога с продаж", "LABEL.NDS=Ставка НДС"})
        List.push_back(line);
    List.push_back("LABEL.LARGEKOEF=" + pack);
    List.push_back("LABEL.EDLARGE=Единицица измерения <" + pack + ">");
    for (const char* line : {"LABEL.IDSKIDKA=Тип скидки на товар", "LABEL.STATUS=Статус товара",
                             "LABEL.IDCATEGORY=Категория ТМЦ"})
        List.push_back(line);
    // The costing items are offered when production calculation is switched on. The pointer test
    // comes first, so with no settings object the setting is not read and the two lines stay out.
    if (csCommonSetting &&
        csCommonSetting->ReadBool("ПРОИЗВОДСТВО", "UseCalculation", false,
                                  "Разрешено вводить спецификацию на производство")) {
        List.push_back("LABEL.IDDIRECTCOSTING=Статья прямых затрат на производство");
        List.push_back("LABEL.IDSTANDARTCOSTING=Статья косвенных затрат на производство");
    }
    // Unlike the MAIN query, this one takes fields whose Status is zero or more. A NULL Status
    // fails the comparison in SQL, so such a field is left out as well.
    TReadQuery q;
    q.SetSQLConnection(&Connection());
    q.SetSQL("SELECT FieldNote,FieldName FROM DefineSprFields \nWHERE DefineSprFields.TableName = :TableName\n"
             "\tAND DefineSprFields.Status >= 0");
    q.ParamByName("TableName") = qx::db::Value("LABEL");
    const TSelectedRows rows = q.OpenRows();
    for (size_t r = 0; r < rows.Rows.size(); ++r) {
        const std::string name = "LABEL." + UpperCaseRus(rows.Field(r, "FIELDNAME").asString());
        // A user-defined field that repeats a fixed LABEL name is skipped, and the fixed
        // description stays.
        if (!hasName(List, name)) List.push_back(name + "=" + rows.Field(r, "FIELDNOTE").asString());
    }
}

// Each line has three parts split by semicolons: the variable, the group it is shown under and its
// description. A semicolon inside a description would add a fourth part. The lines are appended
// without a check for duplicates.
void TShop::AddReportSystemVariables(std::vector<std::string>& List) {
    for (const char* line : {"FR.ComputerName;FR переменные;Имя компьютера", "FR.UserId;FR переменные;ID пользователя",
                             "FR.UserCode;FR переменные;Код пользователя",
                             "FR.UserName;FR переменные;Наименование пользователя",
                             "FR.TempDir;FR переменные;Путь к каталогу до временных файлов",
                             "FR.LikeSymbol;FR переменные;Символ (% или *) для построения SQL запроса LIKE",
                             "FR.IdOwnerBase;FR переменные;Идентификатор филиала текущей БД",
                             "FR.UserDir;FR переменные;Путь до каталога, в котором хранятся настройки пользователя"})
        List.push_back(line);
}

// Rebuilds the list from nothing, unlike FillFormulaVariables. The user's variables and the system
// ones are put together first and sorted as one set, so neither group stands ahead of the other.
void TShop::FillReportVariableList(std::vector<std::string>& List) {
    List.clear();
    const TSelectedRows rows = SelectRows(Connection().Name(), "SELECT * FROM CommonVariables ");
    for (size_t r = 0; r < rows.Rows.size(); ++r) {
        // A NULL name or note is read as an empty string, which the fallback for the description
        // below relies on.
        const std::string name = rows.Field(r, "VARNAME").isNull() ? "" : rows.Field(r, "VARNAME").asString();
        const std::string note = rows.Field(r, "VARNOTE").isNull() ? "" : rows.Field(r, "VARNOTE").asString();
        // A blank note gives way to the name: the variable RATE without a note becomes "FR.RATE;FR
        // переменные;RATE", so its description is not left empty.
        List.push_back("FR." + name + ";FR переменные;" + (Trim(note).empty() ? name : note));
    }
    AddReportSystemVariables(List);
    // Plain string comparison over the whole line: capitals sort ahead of small Latin letters. As
    // each line begins with "FR.", the order is in effect by variable name.
    std::sort(List.begin(), List.end());
    // The placeholder stays last whatever the user's variables are called.
    List.push_back("FR.<имя переменной>;FR переменные;Переменная FastReport");
}

// Merges the table captions into a list of TABLE=caption lines. The list is not cleared, so
// entries the caller brought along stay unless a row of the query names the same table.
void TShop::GetTableDescriptions(std::vector<std::string>& List) {
    const TSelectedRows rows = SelectRows(Connection().Name(), "SELECT * FROM TableDescription");
    for (size_t r = 0; r < rows.Rows.size(); ++r) {
        const std::string table = rows.Field(r, "TABLENAME").isNull() ? "" : rows.Field(r, "TABLENAME").asString();
        const std::string caption =
            rows.Field(r, "RUSTABLENAME").isNull() ? "" : rows.Field(r, "RUSTABLENAME").asString();
        // A row without a table name has no key to store its caption under.
        if (table.empty()) continue;
        // An empty caption takes the table out of the list, as a name=value list does.
        if (caption.empty()) {
            // The entry to remove may come from the caller or from an earlier row. A negative
            // index means the table is not listed, and there is nothing to erase.
            const int at = qx::os::indexOfName(List, table);
            if (at >= 0) List.erase(List.begin() + at);
            continue;
        }
        qx::os::setNameValue(List, table, caption);
    }
}
