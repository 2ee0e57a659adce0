#include "references/DesignerVocabulary.h"

#include "DesignerFixture.h"

#include <algorithm>

namespace {

class DesignerVocabularyTest : public DesignerFixture {
protected:
    static bool has(const std::vector<std::string>& Lines, const std::string& Line) {
        return std::find(Lines.begin(), Lines.end(), Line) != Lines.end();
    }
    static size_t countPrefix(const std::vector<std::string>& Lines, const std::string& Prefix) {
        return size_t(std::count_if(Lines.begin(), Lines.end(),
                                    [&](const std::string& l) { return l.starts_with(Prefix); }));
    }
};

TEST_F(DesignerVocabularyTest, AUserReportWithOneCheckBoxHasItsWholeVocabulary) {
    exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, FieldType, Nomer, Status) "
         "VALUES (1, 'USERREPORT', 9, 'ITOG', '', 9, 1, 0)");
    exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, FieldType, Nomer, Status) "
         "VALUES (2, 'USERREPORT', 9, 'OLD', 'Старое', 0, 2, -1)");
    TDefinitionVocabularyInput in;
    in.Kind = "userreport";
    in.IdTypeSpr = 9;
    in.PageCount = 1;
    shop->FillReportVariableList(in.ReportVariables);
    const std::vector<std::string> lines = BuildDefinitionVocabulary(*shop, in);

    std::vector<std::string> expected = {
        "SCREEN.WIDTH;Свойства экрана;Размеры экрана: ширина (Только для чтения)",
        "SCREEN.HEIGHT;Свойства экрана;Размеры экрана: высота (Только для чтения)",
        "FORM.FIRSTFILTERTEXT;Свойства реестра;Фильтр в реестре",
        "FORM.SYSTEMFILTERTEXT;Свойства реестра;Системный фильтр в реестре",
        "FORM.TABLENAME;Свойства реестра;Таблица",
        "FORM.ALIASNAME;Свойства реестра;Алиас таблицы",
        "FORM.IdTypeSpr;Свойства реестра;Id описания справочника (для Доп. справочников)",
        "FORM.IDRECORD;Свойства формы;ID текущей записи",
        "FORM.ISFILTR;Свойства формы;Флаг, что форма показана не для ввода данных, а для установки фильтра (1 или 0) ",
        "FORM.ISNEWRECORD;Свойства формы;Флаг, что форма показана для ввода новой записи, а не редактирования (1 или "
        "0) ",
        "FORM.IDRECORDCOPYFROM;Свойства формы;ID записи, из которой скопирована текущая",
        "FORM.ISVIEW;Свойства формы;Флаг, что форма показана для просмотра записи(1 или 0) ",
        "FORM.LEFT;Свойства формы;Координаты формы",
        "FORM.TOP;Свойства формы;Координаты формы",
        "FORM.HEIGHT;Свойства формы;Размеры формы: высота",
        "FORM.WIDTH;Свойства формы;Размеры формы: ширина",
        "FORM.PAGE1.CAPTION;Свойства формы;Заголовок страницы 1",
    };
    ASSERT_GE(lines.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + long(expected.size())), expected);
    EXPECT_EQ(lines[17], "FORM.ALLCOMPONENTS.VISIBLE;Свойства формы;Признак видимы все компоненты формы или нет "
                         "(Только для записи)");
    EXPECT_EQ(lines[30], "IDRECORD;Свойства формы; ID текущей записи");
    EXPECT_EQ(lines[31], "FR.ComputerName;FR переменные;Имя компьютера");
    EXPECT_EQ(lines[39], "FR.<имя переменной>;FR переменные;Переменная FastReport");
    const std::string g = ";Поле <ITOG>;";
    const std::vector<std::string> tail = {
        "ITOG.VISIBLE" + g + "Признак, видимый компонент или нет",
        "ITOG.ENABLED" + g + "Признак возможности редактировать данные",
        "ITOG.LEFT" + g + "Координаты компонента",
        "ITOG.TOP" + g + "Координаты компонента",
        "ITOG.HEIGHT" + g + "Размеры компонента: высота",
        "ITOG.WIDTH" + g + "Размеры компонента: ширина",
        "ITOG.TABSTOP" + g + "Признак, фокусировать курсор на компоненте при нажатии <Tab>, <Enter> на клавиатуре",
        "ITOG.TABORDER" + g + "Порядковый номер компонента",
        "ITOG.LABEL.LEFT" + g,
        "ITOG.LABEL.TOP" + g,
        "ITOG.LABEL.HEIGHT" + g,
        "ITOG.LABEL.WIDTH" + g,
        "ITOG.LABEL.VISIBLE" + g,
        "ITOG.LABEL.CAPTION" + g,
        "ITOG.LABEL.AUTOSIZE" + g,
        "ITOG.CHECKED" + g + "Поставлена галочка на компоненте",
        "DISABLEPREVIEW;Отчет;Запрет показа списка печатных форм раздела для выбора",
        "AUTOCLOSEDIALOG;Отчет;Авто закрытие формы диалога после выполнения отчета",
        "CURRENTCONTROL;Скрипт на смену фокуса;Текущий элемент",
        "FORM.ERRORCONTROL;Проверка ошибок;Название ошибочного поля (Только для скриптов <На проверку введенных "
        "значений>)",
        "FORM.ERRORCONTROLMESSAGE;Проверка ошибок;Сообщение об ошибке, показываемое пользователю (Только для "
        "скриптов <На проверку введенных значений>)",
        "FORM.STOPDELETE;Скрипт на удаление;Флаг запрета удаления (если 1 - то процедура удаление запрещается)",
        "FORM.STOPDELETEMESSAGE;Скрипт на удаление;Сообщение при отмене процедуры удаления",
    };
    ASSERT_EQ(lines.size(), 40u + tail.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 40, lines.end()), tail);
}

TEST_F(DesignerVocabularyTest, PlacementLinesFollowTheFieldTypeAndPage) {
    struct Case {
        int type;
        int page;
        bool placed;
    };
    const Case cases[] = {{7, 1, false}, {7, 0, true}, {8, 2, false}, {0, 3, true}, {11, 0, false}, {12, 0, false}};
    for (const Case& c : cases) {
        exec("DELETE FROM DefineSprFields");
        exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldType, PageNumber, Nomer, Status) "
             "VALUES (1, 'ANYTABLE', 3, 'F', :Type, :Page, 1, 0)",
             {{"Type", qx::db::Value(c.type)}, {"Page", qx::db::Value(c.page)}});
        TDefinitionVocabularyInput in;
        in.Kind = "ANYTABLE";
        in.IdTypeSpr = 3;
        const std::vector<std::string> lines = BuildDefinitionVocabulary(*shop, in);
        EXPECT_EQ(has(lines, "F.LEFT;Поле <F>;Координаты компонента"), c.placed) << c.type << "/" << c.page;
        EXPECT_TRUE(has(lines, "F.VISIBLE;Поле <F>;Признак, видимый компонент или нет"));
        EXPECT_EQ(countPrefix(lines, "FORM.PAGE"), 0u);
    }
}

TEST_F(DesignerVocabularyTest, PaymentOrderFieldsAddTheirLinesToTheDocumentOnes) {
    TDefinitionVocabularyInput in;
    in.Kind = "MAIN";
    in.TypeDoc = 6;
    std::vector<std::string> lines = BuildDefinitionVocabulary(*shop, in);
    EXPECT_EQ(countPrefix(lines, "NDOC.TEXT;Документ;"), 1u);
    EXPECT_EQ(countPrefix(lines, "CODETYPEPLAT.TEXT;Платежное поручение;"), 1u);
    EXPECT_FALSE(has(lines, "SUMMA_NAC.VALUE;Документ;Сумма наценки по документу"));
    in.TypeDoc = 0;
    lines = BuildDefinitionVocabulary(*shop, in);
    EXPECT_EQ(countPrefix(lines, "NUMDOC.TEXT;"), 0u);
}

TEST_F(DesignerVocabularyTest, PacketInputBySpaceNamesTheBaseField) {
    exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, FieldType, FieldSpr, Nomer, "
         "Status) VALUES (1, 'ANYTABLE', 4, 'IDLABEL', 'Товар', 2, '4', 1, 0)");
    exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, FieldType, Nomer, Status) "
         "VALUES (2, 'ANYTABLE', 4, 'KOL', 'Количество', 3, 2, 0)");
    TDefinitionVocabularyInput in;
    in.Kind = "ANYTABLE";
    in.IdTypeSpr = 4;
    in.PacketInputBySpace = true;
    in.PIFieldName = "idlabel";
    const std::vector<std::string> lines = BuildDefinitionVocabulary(*shop, in);
    EXPECT_TRUE(has(lines, "PI.IDLABEL;Пакетный ввод в перечислении;Поле <Товар>. Значение атрибута, на основании "
                           "которого добавляются записи по клавише <Пробел> пакетном вводе"));
    EXPECT_TRUE(has(lines, "PI.KOL;Пакетный ввод в перечислении;Поле <Количество>. Значение по умолчанию при "
                           "добавлении записей по клавише <Пробел> пакетном вводе"));
    EXPECT_TRUE(has(lines, "IDLABEL.ShowCena;Поле <Товар>;Показывать цену при вызове номенклатурного справочника"));
    EXPECT_TRUE(has(lines, "IDLABEL.DATASET.<FieldName>;Поле <Товар>;Значения любого поля из текущей записи"));
    EXPECT_TRUE(has(lines, "PI.STOP;Пакетный ввод в перечислении;Флаг запрета добавления (если 1 - то процедура "
                           "добавления запрещается)"));
}

} // namespace
