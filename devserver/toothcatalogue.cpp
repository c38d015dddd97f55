/*
 * Builds the demo catalogue of tooth actions and the list of their groups from fixed tables and a
 * few number ranges. The two functions share the groups table and must agree on the codes: a group
 * that gets actions in the first needs a row in the second. Both build a new list on each call and
 * keep no state.
 */
#include "devserver/toothcatalogue.h"

namespace {

// Each code appears once. The menu decides where the group's actions come from: with a menu they
// are rows of the actions table, with 0 they are generated in demoToothActions().
struct Group
{
    int code;
    const char *name;
    int menu; // the chart menu its actions are offered in (0: the chart items' own controls)
};

// The order keys are texts: "10" sorts before "9".
const Group groups[] = {
    {1, "Kaaries ja täidised", 1}, {2, "Täidised", 1}, {3, "Hamba seisund", 2}, {4, "Kroon", 2}, {5, "Sild", 2},
    {6, "Kulumine ja murd", 2}, {7, "Protees", 2}, {9, "Juur", 3}, {10, "Lahastus", 2}, {13, "Kroonivöö", 2},
    {14, "Lukk vasakul", 2}, {15, "Lukk paremal", 2}, {16, "Juuretipp", 3}, {18, "Kanali avamine", 3},
    {19, "Kanali täidis", 3}, {20, "Veritsus", 0}, {21, "Hambakatt", 0}, {22, "Mädavool", 0}, {23, "Hambakivi", 0},
    {24, "Kaotus", 0}, {25, "Liikuvus", 0}, {26, "Gingiviit", 0}, {27, "Katu retensioon", 0}, {28, "Bukaalne serv", 0},
    {29, "Bukaalne tasku", 0}, {30, "Lingvaalne serv", 0}, {31, "Lingvaalne tasku", 0}, {32, "Implantaadi rõngas", 0},
    {33, "Vahe", 0}, {34, "Kaar", 0}, {35, "Furkatsioon", 0}, {60, "Rist", 2}, {81, "Märge", 3}};

// An action is identified by its group and id together, as ids start again in each group. The name
// is a short label and may be empty, desc is the full text, and a null image means there is none.
struct Action
{
    int group, id;
    const char *name, *desc, *color, *image;
    quint16 rhk;
};

// Every group here has an id 0 for the plain state, such as no filling or no crown. The position
// in the table gives the order, so moving a row changes where its action sorts: in group 5, id 5
// comes after id 8. Id 255 marks the repeat entries of groups 2, 4 and 18.
const Action actions[] = {
    {1, 0, "", "Terve", "#ffffff", nullptr, 0},          {1, 1, "K", "Kaaries", "#ff0000", nullptr, 1},
    {1, 2, "SK", "Sekundaarne kaaries", "#c00060", nullptr, 1},
    {1, 3, "ES", "Emaili defekt", "#ff8080", nullptr, 0}, {1, 4, "DS", "Dentiini defekt", "#a04040", nullptr, 0},
    {2, 0, "", "Täidiseta", "#ffffff", nullptr, 0},       {2, 1, "KT", "Komposiittäidis", "#3080ff", nullptr, 0},
    {2, 2, "AT", "Amalgaamtäidis", "#606060", nullptr, 0}, {2, 3, "", "Ajutine täidis", "#ffe080", nullptr, 0},
    {2, 5, "", "Silant", "#80e0a0", nullptr, 0},          {2, 255, "", "Korda täidist", "#3080ff", nullptr, 0},
    {3, 0, "", "Paigas", "#ffffff", nullptr, 0},          {3, 1, "", "Nihkunud", "#ffffff", "shift", 0},
    {3, 2, "", "Tugevasti nihkunud", "#ffffff", "shift", 0}, {3, 3, "", "Eemaldatud", "#000000", "extraction", 0},
    {3, 4, "", "Puuduv", "#808080", "missing", 0},        {3, 5, "V", "Vahetushammas", "#ffffff", nullptr, 0},
    {4, 0, "", "Kroonita", "#ffffff", nullptr, 0},        {4, 1, "MK", "Metallkroon", "#ffd700", "crown", 0},
    {4, 2, "KK", "Keraamiline kroon", "#7ec8e3", "crown", 0}, {4, 5, "", "Ajutine kroon", "#ff8000", nullptr, 0},
    {4, 6, "", "Fassett", "#fff0f0", nullptr, 0},         {4, 9, "", "Kroon puudub", "#ffffff", nullptr, 0},
    {4, 255, "", "Korda krooni", "#ff8000", nullptr, 0},
    {5, 0, "", "Sillata", "#ffffff", nullptr, 0},         {5, 1, "", "Sillakroon", "#b0b0b0", "bridge", 0},
    {5, 3, "", "Vahelüli", "#b0b0b0", "bridge", 0},       {5, 6, "", "Konsool paremale", "#fff68f", nullptr, 0},
    {5, 7, "", "Konsool vasakule", "#fff68f", nullptr, 0}, {5, 8, "", "Ankur", "#fff68f", nullptr, 0},
    {5, 5, "", "Sillavahelüli", "#fff68f", "bridge", 0},   {5, 90, "", "Sillaühendus paremale", "#b0b0b0", "bridge", 0},
    {5, 91, "", "Sillaühendus vasakule", "#b0b0b0", "bridge", 0},
    {6, 0, "", "Kulumiseta", "#ffffff", nullptr, 0},      {6, 1, "E1", "Erosioon I", "#ffffff", "wear", 0},
    {6, 2, "E2", "Erosioon II", "#ffffff", "wear", 0},    {6, 3, "E3", "Erosioon III", "#ffffff", "wear", 0},
    {6, 4, "", "Nurga murd", "#ffffff", "fracture", 0},   {6, 5, "M", "Mõra", "#ffffff", "fracture", 0},
    {6, 6, "", "Kiilukujuline defekt", "#ff0000", nullptr, 0},
    {6, 7, "A1", "Atritsioon I", "#ffffff", "wear", 0},   {6, 8, "A2", "Atritsioon II", "#ffffff", "wear", 0},
    {6, 9, "A3", "Atritsioon III", "#ffffff", "wear", 0}, {6, 10, "B1", "Abrasioon I", "#ffffff", "wear", 0},
    {6, 11, "B2", "Abrasioon II", "#ffffff", "wear", 0},  {6, 12, "B3", "Abrasioon III", "#ffffff", "wear", 0},
    {7, 0, "", "Proteesita", "#ffffff", nullptr, 0},      {7, 1, "", "Osaprotees", "#ffb6c1", "prosthesis", 0},
    {7, 3, "", "Proteesi kinnitus", "#ffb6c1", "prosthesis", 0},
    {7, 4, "", "Täisprotees", "#ffc0cb", "prosthesis", 0},
    {9, 0, "", "Juur terve", "#ffffff", nullptr, 0},      {9, 1, "", "Implantaat", "#ffffff", "implant", 0},
    {9, 2, "", "Juur (kroonita)", "#ffffff", "root", 0},  {9, 3, "", "Juureta", "#ffffff", "root", 0},
    {9, 4, "R", "Resorptsioon", "#ffffff", "root", 0},    {9, 5, "", "Apikaalne resektsioon", "#ffffff", "root", 0},
    {9, 6, "", "Lühike juur", "#ffffff", "root", 0},
    {10, 0, "", "Lahastuseta", "#ffffff", nullptr, 0},    {10, 1, "", "Lahas", "#3060c0", "connect", 0},
    {10, 2, "", "Kahekordne lahas", "#3060c0", "connect", 0},
    {13, 0, "", "Vööta", "#ffffff", nullptr, 0},          {13, 1, "", "Kroonivöö", "#aaaaff", nullptr, 0},
    {14, 0, "", "Lukuta", "#ffffff", nullptr, 0},         {14, 1, "", "Lukk vasakul", "#999999", "lock", 0},
    {14, 2, "", "Riiv vasakul", "#888888", "lock", 0},
    {15, 0, "", "Lukuta", "#ffffff", nullptr, 0},         {15, 1, "", "Lukk paremal", "#777777", "lock", 0},
    {15, 2, "", "Riiv paremal", "#666666", "lock", 0},
    {16, 0, "", "Tipuni terve", "#ffffff", nullptr, 0},   {16, 1, "", "Periapikaalne põletik", "#e00000", nullptr, 2},
    {18, 0, "", "Avamata", "#ffffff", nullptr, 0},        {18, 1, "", "Kanal avatud", "#ff00ff", "canal", 2},
    {18, 2, "", "Kanal laiendatud", "#ff80ff", "canal", 0}, {18, 255, "", "Korda kanalit", "#ff80ff", nullptr, 0},
    {19, 0, "", "Täitmata", "#ffffff", nullptr, 0},       {19, 1, "", "Kanal täidetud", "#00c0c0", "canal", 0},
    {19, 2, "", "Osaliselt täidetud", "#0000aa", "canal", 0}, {19, 3, "", "Ajutine täidis", "#00aaaa", "canal", 0},
    {60, 0, "", "Märkimata", "#ffffff", nullptr, 0},      {60, 1, "", "Eemaldada", "#ff0000", "cross", 0},
    {81, 0, "", "Märketa", "#ffffff", nullptr, 0},        {81, 1, "I", "Märge I", "#ffffff", "label", 0},
    {81, 2, "II", "Märge II", "#ffffff", "label", 0}};

} // namespace

Data::ToothActionsList demoToothActions()
{
    Data::ToothActionsList list;
    // The parameters are plain ints but the record keeps group, id, order and menu in 8 bits, so
    // none of them may exceed 255. Id 255 is therefore the highest possible.
    auto add = [&list](int group, int id, const QString &name, const QString &desc, const QByteArray &color,
                       const QByteArray &image, quint16 rhk, int order, int menu) {
        Data::ToothActions action;
        action.setActionGroup(quint8(group));
        action.setActionId(quint8(id));
        action.setName(name);
        action.setDesc(desc);
        action.setColor(color);
        action.setImage(image);
        action.setRhk(qint16(rhk));
        action.setOrder(quint8(order));
        action.setMenuId(quint8(menu));
        list << action;
    };
    // Runs through the whole table without starting again for a group: the first row gets 1 and
    // group 2 goes on where group 1 ended. The table must stay within 255 rows for the orders to
    // remain distinct.
    int order = 0;
    for (const Action &a : actions) {
        // A group missing from the table above would leave this at 0, and its actions would appear
        // in no menu.
        int menu = 0;
        for (const Group &g : groups)
            if (g.code == a.group)
                menu = g.menu;
        // The names hold Estonian letters as UTF-8 bytes, so they are decoded as such.
        add(a.group, a.id, QString::fromUtf8(a.name), QString::fromUtf8(a.desc), a.color,
            a.image ? QByteArray(a.image) : QByteArray(), a.rhk, ++order, menu);
    }
    // The values the charts' own controls record: periodontal and occlusion groups.
    const char *const levels[] = {"#ffffff", "#ffe080", "#ff8000", "#ff0000", "#800000"};
    // Gives each of the 16 groups without a menu four values, 0 to 3. Group 20, id 2 becomes
    // "Veritsus 2" in #ff8000. Such a group must have no rows in the actions table, or its ids
    // would appear twice.
    for (const Group &g : groups) {
        if (g.menu != 0)
            continue;
        // The id is also the index into the five colours, so it may go up to 4 at most. It serves
        // as the order too, so these orders start again in each group, unlike the running ones
        // above.
        for (int id = 0; id <= 3; ++id)
            add(g.code, id, QString(), QStringLiteral("%1 %2").arg(QString::fromUtf8(g.name)).arg(id), levels[id], QByteArray(),
                0, id, 0);
    }
    // Seventeen groups with three values each. 71 and 76 are left out because they get their own
    // texts below; without the skip their ids 0 to 2 would be there twice.
    for (int group = 61; group <= 79; ++group) {
        if (group == 71 || group == 76)
            continue;
        for (int id = 0; id <= 2; ++id)
            add(group, id, QString(), QStringLiteral("Väärtus %1").arg(id), levels[id], QByteArray(), 0, id, 0);
    }
    // The molar relation shown in the occlusion chart's spin boxes, and the bite of a tooth.
    const char *const classes[] = {"", "I", "II", "III", "IV"};
    // The bound follows the five entries of classes. Id 0 has an empty label but still the text
    // "Klass 0", and id 2 is labelled II.
    for (int id = 0; id <= 4; ++id)
        add(71, id, QString::fromLatin1(classes[id]), QStringLiteral("Klass %1").arg(id), "#ffffff", QByteArray(), 0, id, 0);
    add(76, 0, QString(), QStringLiteral("Normaalne hambumus"), "#ffffff", QByteArray(), 0, 0, 0);
    add(76, 1, QString(), QStringLiteral("Käärhambumus"), "#f5c542", QByteArray(), 0, 1, 0);
    add(76, 2, QString(), QStringLiteral("Risthambumus"), "#4f9be8", QByteArray(), 0, 2, 0);
    // These groups have the single id 1 and no entry for a plain state.
    for (int group = 90; group <= 95; ++group)
        add(group, 1, QString(), QStringLiteral("Ühendus"), "#b0b0b0", QByteArray(), 0, 1, 0);
    return list;
}

// Each row holds the code, the name, an empty text and the order key, all as strings. The key is
// the code again, so the groups sort as text. There are 58 rows: 33 from the table, 19 for 61 to
// 79 and 6 for 90 to 95.
QList<QStringList> demoToothActionGroups()
{
    QList<QStringList> rows;
    for (const Group &g : groups)
        rows << QStringList{QString::number(g.code), QString::fromUtf8(g.name), QString(), QString::number(g.code)};
    // 71 and 76 are not skipped here, since they need a group row like the others. Groups 61 to 70
    // share one name and 71 to 79 the other, so only the code tells them apart.
    for (int group = 61; group <= 79; ++group)
        rows << QStringList{QString::number(group), group <= 70 ? QStringLiteral("Endodontia") : QStringLiteral("Oklusioon"),
                            QString(), QString::number(group)};
    for (int group = 90; group <= 95; ++group)
        rows << QStringList{QString::number(group), QStringLiteral("Naabrid"), QString(), QString::number(group)};
    return rows;
}
