<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="cs_CZ" sourcelanguage="en">
<context>
    <name>AgreementIdealGraph</name>
    <message>
        <source>Kappa against the ideal marks, 95% interval</source>
        <translation>Kappa vůči ideálním kvadrantům, 95% interval</translation>
    </message>
    <message>
        <source>no kappa (n = %1)</source>
        <translation>kappa nelze určit (n = %1)</translation>
    </message>
    <message>
        <source>1 W/W</source>
        <translation>1 W/W</translation>
    </message>
    <message>
        <source>2 B/W</source>
        <translation>2 B/W</translation>
    </message>
    <message>
        <source>3 B/B</source>
        <translation>3 B/B</translation>
    </message>
    <message>
        <source>4 W/B</source>
        <translation>4 W/B</translation>
    </message>
    <message>
        <source>Confusion matrix: %1</source>
        <translation>Matice záměn: %1</translation>
    </message>
    <message>
        <source>Assigned quadrant</source>
        <translation>Přiřazený kvadrant</translation>
    </message>
    <message>
        <source>Ideal quadrant</source>
        <translation>Ideální kvadrant</translation>
    </message>
    <message>
        <source>Cohen&apos;s kappa between the combinations (patients: %1)</source>
        <translation>Cohenova kappa mezi kombinacemi (pacientů: %1)</translation>
    </message>
    <message>
        <source>Kappa</source>
        <translation>Kappa</translation>
    </message>
    <message>
        <source>A corner mark: the two share their convergence or their variability measure, so they agree on that letter for every patient and their kappa is high by construction.</source>
        <translation>Značka v rohu: obě kombinace sdílejí míru konvergence nebo variability, takže se u každého pacienta shodnou na tomto písmenu a jejich kappa je vysoká už ze své podstaty.</translation>
    </message>
    <message>
        <source>Spearman&apos;s rank correlation between the measures</source>
        <translation>Spearmanova pořadová korelace mezi mírami</translation>
    </message>
    <message>
        <source>Rho</source>
        <translation>Rho</translation>
    </message>
    <message>
        <source>kappa, 95% interval</source>
        <translation>kappa, 95% interval</translation>
    </message>
    <message>
        <source>bootstrap 95%</source>
        <translation>bootstrap 95%</translation>
    </message>
    <message>
        <source>weighted kappa</source>
        <translation>vážená kappa</translation>
    </message>
</context>
<context>
    <name>AgreementReport</name>
    <message>
        <source>%1, sheet %2: method agreement report</source>
        <translation>%1, list %2: zpráva o shodě metod</translation>
    </message>
    <message>
        <source>Page %1 of %2</source>
        <translation>Strana %1 z %2</translation>
    </message>
    <message>
        <source>Method agreement report</source>
        <translation>Zpráva o shodě metod</translation>
    </message>
    <message>
        <source>Source and settings</source>
        <translation>Zdroj a nastavení</translation>
    </message>
    <message>
        <source>Workbook</source>
        <translation>Sešit</translation>
    </message>
    <message>
        <source>Sheet</source>
        <translation>List</translation>
    </message>
    <message>
        <source>Written</source>
        <translation>Vytvořeno</translation>
    </message>
    <message>
        <source>Program</source>
        <translation>Program</translation>
    </message>
    <message>
        <source>Glycated Hemoglobin %1</source>
        <translation>Glykovaný hemoglobin %1</translation>
    </message>
    <message>
        <source>Convergence measure</source>
        <translation>Míra konvergence</translation>
    </message>
    <message>
        <source>Variability measure</source>
        <translation>Míra variability</translation>
    </message>
    <message>
        <source>Centre</source>
        <translation>Střed</translation>
    </message>
    <message>
        <source>Offset count</source>
        <translation>Počet vynechaných hodnot</translation>
    </message>
    <message>
        <source>Method agreement</source>
        <translation>Shoda metod</translation>
    </message>
    <message>
        <source>judged against the median centre</source>
        <translation>posuzováno vůči mediánu</translation>
    </message>
    <message>
        <source>Bootstrap</source>
        <translation>Bootstrap</translation>
    </message>
    <message>
        <source>Patients</source>
        <translation>Pacienti</translation>
    </message>
    <message>
        <source>In a quadrant of the groups graph</source>
        <translation>V kvadrantu grafu skupin</translation>
    </message>
    <message>
        <source>%1 (left out for want of a value: %2)</source>
        <translation>%1 (vynecháno pro chybějící hodnotu: %2)</translation>
    </message>
    <message>
        <source>Quadrant %1</source>
        <translation>Kvadrant %1</translation>
    </message>
    <message>
        <source>%1 · %2 %</source>
        <translation>%1 · %2 %</translation>
    </message>
    <message>
        <source>With an ideal mark</source>
        <translation>S označeným ideálním kvadrantem</translation>
    </message>
    <message>
        <source>Groups graph</source>
        <translation>Graf skupin</translation>
    </message>
    <message>
        <source>Every patient placed against the %1 centre of the settings&apos; measures, with the count and share of each quadrant.</source>
        <translation>Každý pacient umístěný vůči středu (%1) měr z nastavení, s počtem a podílem v každém kvadrantu.</translation>
    </message>
    <message>
        <source>Agreement with the ideal marks</source>
        <translation>Shoda s ideálními kvadranty</translation>
    </message>
    <message>
        <source>No patient has an ideal quadrant, so nothing is compared with the marks. Mark patients in the program (right-click a patient) or give the batch command a marks file with --ideal.</source>
        <translation>Žádný pacient nemá ideální kvadrant, s označením se tedy nic neporovnává. Označte pacienty v programu (pravým tlačítkem na pacienta) nebo předejte dávkovému příkazu soubor označení volbou --ideal.</translation>
    </message>
    <message>
        <source>The nine combinations against the %1 marked patients, best kappa first. The weighted kappa gives half credit to quadrants that share a letter; PABAK adjusts kappa for prevalence and bias; p is the test of kappa = 0, Holm-adjusted over the nine.</source>
        <translation>Devět kombinací vůči %1 označeným pacientům, nejvyšší kappa první. Vážená kappa započítá polovinu shody kvadrantům se společným písmenem; PABAK upravuje kappa o prevalenci a zkreslení; p je test kappa = 0 s Holmovou korekcí přes všech devět.</translation>
    </message>
    <message>
        <source>Best combination: %1</source>
        <translation>Nejlepší kombinace: %1</translation>
    </message>
    <message>
        <source>Tests of its confusion matrix (Holm over the 9 x 2 tests):</source>
        <translation>Testy její matice záměn (Holmova korekce přes 9 x 2 testů):</translation>
    </message>
    <message>
        <source>Its quadrants against the marks follow on the next page.</source>
        <translation>Její kvadranty vůči označení následují na další straně.</translation>
    </message>
    <message>
        <source>Per quadrant against the marks</source>
        <translation>Po kvadrantech vůči označení</translation>
    </message>
    <message>
        <source>Without ideal marks there is nothing to show here.</source>
        <translation>Bez označených ideálních kvadrantů zde není co ukázat.</translation>
    </message>
    <message>
        <source>Sensitivity, specificity and predictive values of each quadrant against the patients marked in it: the share, its count and its Wilson 95% interval; the prevalence and bias index of the quadrant against the rest. First the best combination, %1, then all nine.</source>
        <translation>Senzitivita, specificita a prediktivní hodnoty každého kvadrantu vůči pacientům v něm označeným: podíl, jeho počet a Wilsonův 95% interval; index prevalence a zkreslení kvadrantu vůči ostatním. Nejprve nejlepší kombinace, %1, potom všech devět.</translation>
    </message>
    <message>
        <source>Is the disagreement systematic?</source>
        <translation>Je neshoda systematická?</translation>
    </message>
    <message>
        <source>For each combination against the marks: Bowker&apos;s test of symmetry (the combination confuses quadrant i with j as often as j with i) and the Stuart-Maxwell test of marginal homogeneity (it gives each quadrant as often as the marks do). A small p says that the disagreement leans one way. Holm-adjusted over the 9 x 2 tests.</source>
        <translation>Pro každou kombinaci vůči označení: Bowkerův test symetrie (kombinace zaměňuje kvadrant i za j stejně často jako j za i) a Stuartův-Maxwellův test marginální homogenity (dává každý kvadrant stejně často jako označení). Malé p říká, že neshoda se přiklání jedním směrem. Holmova korekce přes 9 x 2 testů.</translation>
    </message>
    <message>
        <source>The combinations with each other</source>
        <translation>Kombinace navzájem</translation>
    </message>
    <message>
        <source>Cohen&apos;s kappa of every pair of combinations over the patients with a quadrant under both; the figures of each pair follow on the next page.</source>
        <translation>Cohenova kappa každé dvojice kombinací přes pacienty, kteří mají kvadrant u obou; čísla každé dvojice následují na další straně.</translation>
    </message>
    <message>
        <source>Every pair of combinations</source>
        <translation>Všechny dvojice kombinací</translation>
    </message>
    <message>
        <source>Kappa with its large-sample and bootstrap 95% intervals, the weighted kappa, PABAK and the test of kappa = 0 (Holm-adjusted over the 36 pairs). Pairs that share an axis agree on one letter for every patient.</source>
        <translation>Kappa s asymptotickým a bootstrapovým 95% intervalem, vážená kappa, PABAK a test kappa = 0 (Holmova korekce přes 36 dvojic). Dvojice se společnou osou se u každého pacienta shodnou na jednom písmenu.</translation>
    </message>
    <message>
        <source>The single measures</source>
        <translation>Jednotlivé míry</translation>
    </message>
    <message>
        <source>Each program measure against the ideal marks on its own axis (B below the median, W at or above it):</source>
        <translation>Každá míra programu vůči ideálním kvadrantům na své vlastní ose (B pod mediánem, W na něm nebo nad ním):</translation>
    </message>
    <message>
        <source>Every patient is scored on three convergence measures (the median of the differences between consecutive values, the slope of a least-squares line, the exponent k of a fit C*e^(k*x)) and three variability measures (the standard deviation, the standard deviation of the differences after an offset, the interquartile range). A value below the population&apos;s median of its measure is better (B), at or above it worse (W); the letters of one convergence and one variability measure place the patient in quadrant 1 W/W, 2 B/W, 3 B/B or 4 W/B. The method agreement compares the nine combinations c = 3 l + m of convergence measure l and variability measure m, always against the median centre.</source>
        <translation>Každý pacient je hodnocen třemi mírami konvergence (medián rozdílů po sobě jdoucích hodnot, směrnice přímky metodou nejmenších čtverců, exponent k proložení C*e^(k*x)) a třemi mírami variability (směrodatná odchylka, směrodatná odchylka rozdílů po posunu, mezikvartilové rozpětí). Hodnota pod mediánem populace pro danou míru je lepší (B), na něm nebo nad ním horší (W); písmena jedné míry konvergence a jedné míry variability zařadí pacienta do kvadrantu 1 W/W, 2 B/W, 3 B/B nebo 4 W/B. Shoda metod porovnává devět kombinací c = 3 l + m míry konvergence l a míry variability m, vždy vůči mediánu.</translation>
    </message>
    <message>
        <source>Cohen&apos;s kappa (Cohen, 1960) with the large-sample standard error of Fleiss, Cohen and Everitt (1969) and the interval kappa ± 1.959964 SE; the z test of kappa = 0 with the standard error under the null hypothesis of the same source, two-sided.</source>
        <translation>Cohenova kappa (Cohen, 1960) s asymptotickou směrodatnou chybou podle Fleisse, Cohena a Everitta (1969) a intervalem kappa ± 1,959964 SE; oboustranný z test kappa = 0 se směrodatnou chybou za nulové hypotézy z téhož zdroje.</translation>
    </message>
    <message>
        <source>The weighted kappa (Cohen, 1968) with the axis weights 1 for the same quadrant, 0.5 for two quadrants that share the letter of one axis, 0 for opposite quadrants; its standard error after Fleiss, Cohen and Everitt (1969).</source>
        <translation>Vážená kappa (Cohen, 1968) s vahami os 1 pro týž kvadrant, 0,5 pro dva kvadranty se společným písmenem jedné osy, 0 pro protilehlé kvadranty; její směrodatná chyba podle Fleisse, Cohena a Everitta (1969).</translation>
    </message>
    <message>
        <source>The prevalence-adjusted bias-adjusted kappa, PABAK = (4 p_o - 1) / 3, and for each quadrant against the rest the prevalence index (a - d) / n and the bias index (b - c) / n (Byrt, Bishop and Carlin, 1993).</source>
        <translation>Kappa upravená o prevalenci a zkreslení, PABAK = (4 p_o - 1) / 3, a pro každý kvadrant vůči ostatním index prevalence (a - d) / n a index zkreslení (b - c) / n (Byrt, Bishop a Carlin, 1993).</translation>
    </message>
    <message>
        <source>Per quadrant against the marks: sensitivity, specificity, positive and negative predictive value, each with the score interval of Wilson (1927).</source>
        <translation>Po kvadrantech vůči označení: senzitivita, specificita, pozitivní a negativní prediktivní hodnota, každá se skórovým intervalem podle Wilsona (1927).</translation>
    </message>
    <message>
        <source>Bowker&apos;s (1948) test of symmetry and the Stuart-Maxwell test of marginal homogeneity (Stuart, 1955; Maxwell, 1970) of each confusion matrix, over the quadrants either rating uses.</source>
        <translation>Bowkerův (1948) test symetrie a Stuartův-Maxwellův test marginální homogenity (Stuart, 1955; Maxwell, 1970) každé matice záměn, přes kvadranty, které používá aspoň jedno z hodnocení.</translation>
    </message>
    <message>
        <source>Spearman&apos;s rank correlation (Spearman, 1904) with its t test (n - 2 degrees of freedom) and the Fisher-z interval with the standard error of Bonett and Wright (2000).</source>
        <translation>Spearmanova pořadová korelace (Spearman, 1904) s t testem (n - 2 stupňů volnosti) a Fisherovým z intervalem se směrodatnou chybou podle Bonetta a Wrighta (2000).</translation>
    </message>
    <message>
        <source>Holm&apos;s (1979) adjustment within each family of tests: the 36 pairs of combinations, the 9 combinations against the marks, the 66 pairs of measures, the 6 measures against the marks, and the 9 x 2 tests of symmetry and homogeneity.</source>
        <translation>Holmova (1979) korekce v každé rodině testů: 36 dvojic kombinací, 9 kombinací vůči označení, 66 dvojic měr, 6 měr vůči označení a 9 x 2 testů symetrie a homogenity.</translation>
    </message>
    <message>
        <source>Percentile bootstrap intervals of every kappa and weighted kappa (Efron and Tibshirani, 1993): %1; the patients of each table are resampled as a multinomial draw of its cells (binomial draws after Hörmann, 1993; xoshiro256** random numbers), so the intervals are the same on every run.</source>
        <translation>Percentilové bootstrapové intervaly každé kappa a vážené kappa (Efron a Tibshirani, 1993): %1; pacienti každé tabulky se převzorkují jako multinomický výběr jejích polí (binomické výběry podle Hörmanna, 1993; náhodná čísla xoshiro256**), takže intervaly vycházejí při každém běhu stejně.</translation>
    </message>
    <message>
        <source>A dash stands for a figure that is undefined: no patients, all in one category, or no marks.</source>
        <translation>Pomlčka značí hodnotu, která není definována: žádní pacienti, všichni v jedné kategorii nebo žádná označení.</translation>
    </message>
    <message>
        <source>References</source>
        <translation>Literatura</translation>
    </message>
    <message>
        <source>Every formula, with a worked example, is in the methods document that comes with the program (Help &gt; Methods).</source>
        <translation>Každý vzorec s řešeným příkladem najdete v popisu metod dodávaném s programem (Nápověda &gt; Metody).</translation>
    </message>
    <message>
        <source>Methods</source>
        <translation>Metody</translation>
    </message>
    <message>
        <source>Method agreement report: %1</source>
        <translation>Zpráva o shodě metod: %1</translation>
    </message>
    <message>
        <source>The PDF file could not be drawn.</source>
        <translation>Soubor PDF nelze vykreslit.</translation>
    </message>
    <message>
        <source>The bootstrap was turned off for this report: its intervals are left empty.</source>
        <translation>Bootstrap byl pro tuto zprávu vypnut: jeho intervaly zůstávají prázdné.</translation>
    </message>
    <message>
        <source>%1 (not classified: %2)</source>
        <translation>%1 (nezařazeno: %2)</translation>
    </message>
</context>
<context>
    <name>AgreementWindow</name>
    <message>
        <source>Med. diff.</source>
        <translation>Medián rozd.</translation>
    </message>
    <message>
        <source>Lin. LS</source>
        <translation>Lin. MNČ</translation>
    </message>
    <message>
        <source>Exp. k</source>
        <translation>Exp. k</translation>
    </message>
    <message>
        <source>SD</source>
        <translation>SD</translation>
    </message>
    <message>
        <source>Diff. SD</source>
        <translation>SD rozd.</translation>
    </message>
    <message>
        <source>IQR</source>
        <translation>IQR</translation>
    </message>
    <message>
        <source>%1 + %2</source>
        <translation>%1 + %2</translation>
    </message>
    <message>
        <source>Mean</source>
        <translation>Průměr</translation>
    </message>
    <message>
        <source>Sample SD</source>
        <translation>Výběrová SD</translation>
    </message>
    <message>
        <source>CV %</source>
        <translation>CV %</translation>
    </message>
    <message>
        <source>Adjusted SD</source>
        <translation>Upravená SD</translation>
    </message>
    <message>
        <source>HVS %</source>
        <translation>HVS %</translation>
    </message>
    <message>
        <source>ARV</source>
        <translation>ARV</translation>
    </message>
    <message>
        <source>Med. diff.: median difference; Lin. LS: linear least squares; Exp. k: C*e^(k*x); SD: standard deviation; Diff. SD: difference standard deviation offset; IQR: interquartile range. Judged against the median of each measure.</source>
        <translation>Medián rozd.: medián rozdílů; Lin. MNČ: lineární metoda nejmenších čtverců; Exp. k: C*e^(k*x); SD: směrodatná odchylka; SD rozd.: směrodatná odchylka rozdílů s posunem; IQR: mezikvartilové rozpětí. Posuzováno vůči mediánu každé míry.</translation>
    </message>
    <message>
        <source>%1 to %2</source>
        <translation>%1 až %2</translation>
    </message>
    <message>
        <source>n</source>
        <translation>n</translation>
    </message>
    <message>
        <source>Agreement</source>
        <translation>Shoda</translation>
    </message>
    <message>
        <source>Kappa</source>
        <translation>Kappa</translation>
    </message>
    <message>
        <source>SE</source>
        <translation>SE</translation>
    </message>
    <message>
        <source>95% low</source>
        <translation>95% dolní</translation>
    </message>
    <message>
        <source>95% high</source>
        <translation>95% horní</translation>
    </message>
    <message>
        <source>%1 and %2
n = %3
Agreement p_o = %4
Kappa = %5, 95% interval %6</source>
        <translation>%1 a %2
n = %3
Shoda p_o = %4
Kappa = %5, 95% interval %6</translation>
    </message>
    <message>
        <source>Combinations</source>
        <translation>Kombinace</translation>
    </message>
    <message>
        <source>Ideal marks</source>
        <translation>Ideální kvadranty</translation>
    </message>
    <message>
        <source>Measures</source>
        <translation>Míry</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopírovat</translation>
    </message>
    <message>
        <source>Copy the table of this tab, tab-separated, to paste into a spreadsheet</source>
        <translation>Zkopíruje tabulku této záložky oddělenou tabulátory pro vložení do tabulkového procesoru</translation>
    </message>
    <message>
        <source>No patient has an ideal quadrant: right-click a patient in the patients list and choose the quadrant the patient ideally belongs in.</source>
        <translation>Žádný pacient nemá ideální kvadrant: klikněte pravým tlačítkem na pacienta v seznamu pacientů a zvolte kvadrant, do kterého ideálně patří.</translation>
    </message>
    <message>
        <source>Rank</source>
        <translation>Pořadí</translation>
    </message>
    <message>
        <source>Combination</source>
        <translation>Kombinace</translation>
    </message>
    <message>
        <source>95% interval</source>
        <translation>95% interval</translation>
    </message>
    <message>
        <source>The ideal marks are compared here once patients are marked: right-click a patient in the patients list.</source>
        <translation>Ideální kvadranty se zde porovnají, jakmile budou pacienti označeni: klikněte pravým tlačítkem na pacienta v seznamu pacientů.</translation>
    </message>
    <message>
        <source>%1 and %2
n = %3
Spearman&apos;s rho = %4</source>
        <translation>%1 a %2
n = %3
Spearmanovo rho = %4</translation>
    </message>
    <message>
        <source>Spearman&apos;s rank correlation between the measures</source>
        <translation type="vanished">Spearmanova pořadová korelace mezi mírami</translation>
    </message>
    <message>
        <source>Rho</source>
        <translation>Rho</translation>
    </message>
    <message>
        <source>CV: coefficient of variation; HVS: HbA1c variability score; ARV: average real variability. Each pair over the patients with a number for both.</source>
        <translation>CV: variační koeficient; HVS: skóre variability HbA1c; ARV: průměrná skutečná variabilita. Každá dvojice přes pacienty, kteří mají hodnotu obou měr.</translation>
    </message>
    <message>
        <source>Measure</source>
        <translation>Míra</translation>
    </message>
    <message>
        <source>Each measure against the ideal marks on its own axis (B below the median, W at or above it):</source>
        <translation>Každá míra vůči ideálním kvadrantům na své vlastní ose (B pod mediánem, W na něm nebo nad ním):</translation>
    </message>
    <message>
        <source>First</source>
        <translation>První</translation>
    </message>
    <message>
        <source>Second</source>
        <translation>Druhá</translation>
    </message>
    <message>
        <source>Spearman&apos;s rho</source>
        <translation>Spearmanovo rho</translation>
    </message>
    <message>
        <source>The method agreement window holds no picture to export.</source>
        <translation>Okno shody metod neobsahuje žádný obrázek k exportu.</translation>
    </message>
    <message>
        <source>Method agreement: %1</source>
        <translation>Shoda metod: %1</translation>
    </message>
    <message>
        <source>The SVG file could not be started.</source>
        <translation>Zápis souboru SVG nelze zahájit.</translation>
    </message>
    <message>
        <source>Cohen&apos;s kappa between the combinations (patients: %1)</source>
        <translation type="vanished">Cohenova kappa mezi kombinacemi (pacientů: %1)</translation>
    </message>
    <message>
        <source>Kappa with its large-sample 95% interval and the bootstrap&apos;s; the weighted kappa gives half credit to quadrants that share a letter. Choose a row for its confusion matrix, quadrants and tests.</source>
        <translation>Kappa s asymptotickým 95% intervalem a s bootstrapovým; vážená kappa započítá polovinu shody kvadrantům se společným písmenem. Zvolte řádek pro jeho matici záměn, kvadranty a testy.</translation>
    </message>
    <message>
        <source>%1 of %2 patients marked</source>
        <translation>označeno %1 z %2 pacientů</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>; judged against the median centre. %1.</source>
        <translation>; posuzováno vůči mediánu. %1.</translation>
    </message>
    <message>
        <source>Updating…</source>
        <translation>Aktualizuje se…</translation>
    </message>
    <message>
        <source>%1 against the ideal marks, per quadrant (Wilson 95% intervals), and the tests of symmetry and marginal homogeneity of its confusion matrix:</source>
        <translation>%1 vůči ideálním kvadrantům po kvadrantech (Wilsonovy 95% intervaly) a testy symetrie a marginální homogenity její matice záměn:</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 z %2</translation>
    </message>
    <message>
        <source>yes</source>
        <translation>ano</translation>
    </message>
    <message>
        <source>no</source>
        <translation>ne</translation>
    </message>
    <message>
        <source>Weighted kappa</source>
        <translation>Vážená kappa</translation>
    </message>
    <message>
        <source>Weighted SE</source>
        <translation>Vážená SE</translation>
    </message>
    <message>
        <source>Weighted 95% low</source>
        <translation>Vážená 95% dolní</translation>
    </message>
    <message>
        <source>Weighted 95% high</source>
        <translation>Vážená 95% horní</translation>
    </message>
    <message>
        <source>PABAK</source>
        <translation>PABAK</translation>
    </message>
    <message>
        <source>Bootstrap low</source>
        <translation>Bootstrap dolní</translation>
    </message>
    <message>
        <source>Bootstrap high</source>
        <translation>Bootstrap horní</translation>
    </message>
    <message>
        <source>Weighted bootstrap low</source>
        <translation>Vážená bootstrap dolní</translation>
    </message>
    <message>
        <source>Weighted bootstrap high</source>
        <translation>Vážená bootstrap horní</translation>
    </message>
    <message>
        <source>z</source>
        <translation>z</translation>
    </message>
    <message>
        <source>p</source>
        <translation>p</translation>
    </message>
    <message>
        <source>p (Holm)</source>
        <translation>p (Holm)</translation>
    </message>
    <message>
        <source>Bootstrap 95%</source>
        <translation>Bootstrap 95%</translation>
    </message>
    <message>
        <source>Weighted 95%</source>
        <translation>Vážená 95%</translation>
    </message>
    <message>
        <source>Weighted bootstrap</source>
        <translation>Vážená bootstrap</translation>
    </message>
    <message>
        <source>%1 (%2 of %3; %4)</source>
        <translation>%1 (%2 z %3; %4)</translation>
    </message>
    <message>
        <source>1 W/W</source>
        <translation>1 W/W</translation>
    </message>
    <message>
        <source>2 B/W</source>
        <translation>2 B/W</translation>
    </message>
    <message>
        <source>3 B/B</source>
        <translation>3 B/B</translation>
    </message>
    <message>
        <source>4 W/B</source>
        <translation>4 W/B</translation>
    </message>
    <message>
        <source>&lt; %1</source>
        <translation>&lt; %1</translation>
    </message>
    <message>
        <source>off</source>
        <translation>vypnut</translation>
    </message>
    <message>
        <source>%1 resamples, seed %2</source>
        <translation>%1 převzorkování, semínko %2</translation>
    </message>
    <message>
        <source>Bootstrap: %1</source>
        <translation>Bootstrap: %1</translation>
    </message>
    <message>
        <source>Quadrant</source>
        <translation>Kvadrant</translation>
    </message>
    <message>
        <source>Sensitivity</source>
        <translation>Senzitivita</translation>
    </message>
    <message>
        <source>Specificity</source>
        <translation>Specificita</translation>
    </message>
    <message>
        <source>PPV</source>
        <translation>PPH</translation>
    </message>
    <message>
        <source>NPV</source>
        <translation>NPH</translation>
    </message>
    <message>
        <source>%1 95% low</source>
        <translation>%1 95% dolní</translation>
    </message>
    <message>
        <source>%1 95% high</source>
        <translation>%1 95% horní</translation>
    </message>
    <message>
        <source>Prevalence index</source>
        <translation>Index prevalence</translation>
    </message>
    <message>
        <source>Bias index</source>
        <translation>Index zkreslení</translation>
    </message>
    <message>
        <source>Test</source>
        <translation>Test</translation>
    </message>
    <message>
        <source>Chi-square</source>
        <translation>Chí-kvadrát</translation>
    </message>
    <message>
        <source>df</source>
        <translation>st. v.</translation>
    </message>
    <message>
        <source>Bowker (symmetry)</source>
        <translation>Bowker (symetrie)</translation>
    </message>
    <message>
        <source>Stuart-Maxwell (marginal homogeneity)</source>
        <translation>Stuart-Maxwell (marginální homogenita)</translation>
    </message>
    <message>
        <source>Shares an axis</source>
        <translation>Společná osa</translation>
    </message>
    <message>
        <source>
Bootstrap 95% interval %1</source>
        <translation>
Bootstrapový 95% interval %1</translation>
    </message>
    <message>
        <source>
Weighted kappa = %1, 95% interval %2, bootstrap %3</source>
        <translation>
Vážená kappa = %1, 95% interval %2, bootstrap %3</translation>
    </message>
    <message>
        <source>
PABAK = %1</source>
        <translation>
PABAK = %1</translation>
    </message>
    <message>
        <source>
z = %1, p = %2 (Holm %3)</source>
        <translation>
z = %1, p = %2 (Holm %3)</translation>
    </message>
    <message>
        <source>
Shares an axis: both use the same measure on one axis, so they agree on that letter for every patient and kappa is high by construction.</source>
        <translation>
Společná osa: obě používají na jedné ose stejnou míru, takže se u každého pacienta shodnou na tomto písmenu a kappa je vysoká už ze své podstaty.</translation>
    </message>
    <message>
        <source>
95% interval %1
p = %2 (Holm %3)</source>
        <translation>
95% interval %1
p = %2 (Holm %3)</translation>
    </message>
</context>
<context>
    <name>CImportPreview</name>
    <message>
        <source>Not read: before the start line</source>
        <translation>Nečte se: před prvním čteným řádkem</translation>
    </message>
    <message>
        <source>Column names</source>
        <translation>Názvy sloupců</translation>
    </message>
    <message>
        <source>Choose the columns of the patient IDs and the values</source>
        <translation>Zvolte sloupce s ID pacientů a s hodnotami</translation>
    </message>
    <message>
        <source>Blank line: skipped</source>
        <translation>Prázdný řádek: přeskočen</translation>
    </message>
    <message>
        <source>Read: %1 mmol/mol</source>
        <translation type="vanished">Načteno: %1 mmol/mol</translation>
    </message>
    <message>
        <source>What the import makes of the line</source>
        <translation>Co import z řádku udělá</translation>
    </message>
    <message>
        <source>Patient ID</source>
        <translation>ID pacienta</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>HbA1c value</source>
        <translation>Hodnota HbA1c</translation>
    </message>
    <message>
        <source>Unit</source>
        <translation>Jednotka</translation>
    </message>
    <message>
        <source>not read</source>
        <translation>nečte se</translation>
    </message>
    <message>
        <source>Column %1: %2</source>
        <translation>Sloupec %1: %2</translation>
    </message>
    <message>
        <source>%1
%2</source>
        <translation>%1
%2</translation>
    </message>
    <message>
        <source>Read as</source>
        <translation>Čte se jako</translation>
    </message>
    <message>
        <source>%1 mmol/mol</source>
        <translation>%1 mmol/mol</translation>
    </message>
</context>
<context>
    <name>CImportReport</name>
    <message>
        <source>Row</source>
        <translation>Řádek</translation>
    </message>
    <message>
        <source>Line</source>
        <translation>Řádek</translation>
    </message>
    <message>
        <source>Row as read</source>
        <translation>Řádek, jak byl přečten</translation>
    </message>
    <message>
        <source>Line as read</source>
        <translation>Řádek, jak byl přečten</translation>
    </message>
    <message>
        <source>Reason</source>
        <translation>Důvod</translation>
    </message>
</context>
<context>
    <name>CPatientScore</name>
    <message>
        <source>Median difference (x)</source>
        <translation>Medián rozdílů (x)</translation>
    </message>
    <message>
        <source>Linear least squares (x)</source>
        <translation>Lineární regrese (x)</translation>
    </message>
    <message>
        <source>C*e^(k*x) (x)</source>
        <translation>C*e^(k*x) (x)</translation>
    </message>
    <message>
        <source>Standard deviation (y)</source>
        <translation>Směrodatná odchylka (y)</translation>
    </message>
    <message>
        <source>Difference standard deviation offset (y)</source>
        <translation>Směrodatná odchylka rozdílů s posunem (y)</translation>
    </message>
    <message>
        <source>Interquartile range (y)</source>
        <translation>Mezikvartilové rozpětí (y)</translation>
    </message>
    <message>
        <source>Median difference per year (x)</source>
        <translation>Medián rozdílů za rok (x)</translation>
    </message>
    <message>
        <source>Linear least squares per year (x)</source>
        <translation>Lineární regrese za rok (x)</translation>
    </message>
    <message>
        <source>C*e^(k*x) per year (x)</source>
        <translation>C*e^(k*x) za rok (x)</translation>
    </message>
</context>
<context>
    <name>CPatientsModel</name>
    <message>
        <source>B/</source>
        <translation>B/</translation>
    </message>
    <message>
        <source>W/</source>
        <translation>W/</translation>
    </message>
    <message>
        <source>W</source>
        <translation>W</translation>
    </message>
    <message>
        <source>B</source>
        <translation>B</translation>
    </message>
    <message>
        <source>Id patient</source>
        <translation>ID pacienta</translation>
    </message>
    <message>
        <source>Method results</source>
        <translation>Výsledky metod</translation>
    </message>
    <message>
        <source>–</source>
        <comment>verdict of a patient with fewer visits than the minimum</comment>
        <translation>–</translation>
    </message>
    <message>
        <source>Ideal</source>
        <translation>Ideál</translation>
    </message>
    <message>
        <source>First visit</source>
        <translation>První návštěva</translation>
    </message>
    <message>
        <source>Last visit</source>
        <translation>Poslední návštěva</translation>
    </message>
</context>
<context>
    <name>FilterChoices</name>
    <message>
        <source>Marked</source>
        <translation>Označení</translation>
    </message>
    <message>
        <source>Not marked</source>
        <translation>Neoznačení</translation>
    </message>
    <message>
        <source>All verdicts</source>
        <translation>Všechny výsledky</translation>
    </message>
    <message>
        <source>All marks</source>
        <translation>Všechna označení</translation>
    </message>
    <message>
        <source>Verdict %1</source>
        <translation>Výsledek %1</translation>
    </message>
    <message>
        <source>Ideal %1</source>
        <translation>Ideál %1</translation>
    </message>
    <message>
        <source>Verdict</source>
        <translation>Výsledek</translation>
    </message>
    <message>
        <source>Ideal</source>
        <translation>Ideál</translation>
    </message>
    <message>
        <source>Shows only the patients whose verdict (method results) places them in one quadrant. Now: %1.</source>
        <translation>Zobrazí jen pacienty, jejichž výsledek metod je řadí do jednoho kvadrantu. Nyní: %1.</translation>
    </message>
    <message>
        <source>Shows only the patients with one ideal quadrant mark, with any mark or with none. Now: %1.</source>
        <translation>Zobrazí jen pacienty s jedním označeným ideálním kvadrantem, s jakýmkoli označením nebo bez označení. Nyní: %1.</translation>
    </message>
</context>
<context>
    <name>GraphProvenance</name>
    <message>
        <source>%1, sheet %2</source>
        <translation>%1, list %2</translation>
    </message>
    <message>
        <source>%1 (from %2)</source>
        <translation>%1 (z %2)</translation>
    </message>
</context>
<context>
    <name>GraphSubWindow</name>
    <message>
        <source>Visit number</source>
        <translation>Číslo návštěvy</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>What the horizontal axis shows</source>
        <translation>Co ukazuje vodorovná osa</translation>
    </message>
    <message>
        <source>Visit</source>
        <translation>Návštěva</translation>
    </message>
    <message>
        <source>… and %1 more</source>
        <translation>… a %1 dalších</translation>
    </message>
    <message>
        <source>Median</source>
        <translation>Medián</translation>
    </message>
    <message>
        <source>Interquartile range</source>
        <translation>Mezikvartilové rozpětí</translation>
    </message>
    <message>
        <source>5–95 %</source>
        <translation>5–95 %</translation>
    </message>
    <message>
        <source>%1 patients, a faint line for 1 in %2</source>
        <translation>Pacientů: %1, slabá čára pro 1 z %2</translation>
    </message>
    <message>
        <source>%1 patients</source>
        <translation>Pacientů: %1</translation>
    </message>
</context>
<context>
    <name>ImportDialog</name>
    <message>
        <source>Import laboratory export</source>
        <translation>Import laboratorního exportu</translation>
    </message>
    <message>
        <source>File: %1</source>
        <translation>Soubor: %1</translation>
    </message>
    <message>
        <source>File: %1, sheet “%2”</source>
        <translation>Soubor: %1, list „%2“</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>How the file writes its letters. Windows-1250 and ISO-8859-2 are the Czech code pages, Windows-1252 the Western European one.</source>
        <translation>Jak soubor zapisuje písmena. Windows-1250 a ISO-8859-2 jsou české kódové stránky, Windows-1252 západoevropská.</translation>
    </message>
    <message>
        <source>&amp;Encoding:</source>
        <translation>&amp;Kódování:</translation>
    </message>
    <message>
        <source>Semicolon (;)</source>
        <translation>Středník (;)</translation>
    </message>
    <message>
        <source>Comma (,)</source>
        <translation>Čárka (,)</translation>
    </message>
    <message>
        <source>Tab</source>
        <translation>Tabulátor</translation>
    </message>
    <message>
        <source>Vertical bar (|)</source>
        <translation>Svislá čára (|)</translation>
    </message>
    <message>
        <source>&amp;Field separator:</source>
        <translation>&amp;Oddělovač polí:</translation>
    </message>
    <message>
        <source>Point (53.5)</source>
        <translation>Tečka (53.5)</translation>
    </message>
    <message>
        <source>Comma (53,5)</source>
        <translation>Čárka (53,5)</translation>
    </message>
    <message>
        <source>&amp;Decimal separator:</source>
        <translation>&amp;Desetinný oddělovač:</translation>
    </message>
    <message>
        <source>Lines above it (a title, notes) are not read.</source>
        <translation>Řádky nad ním (nadpis, poznámky) se nečtou.</translation>
    </message>
    <message>
        <source>&amp;Start at line:</source>
        <translation>&amp;Začít na řádku:</translation>
    </message>
    <message>
        <source>The first line read holds the &amp;column names</source>
        <translation>První čtený řádek obsahuje &amp;názvy sloupců</translation>
    </message>
    <message>
        <source>Rows</source>
        <translation>Řádky</translation>
    </message>
    <message>
        <source>Rows above it (a title, notes) are not read.</source>
        <translation>Řádky nad ním (nadpis, poznámky) se nečtou.</translation>
    </message>
    <message>
        <source>&amp;Start at row:</source>
        <translation>&amp;Začít na řádku:</translation>
    </message>
    <message>
        <source>The first row read holds the &amp;column names</source>
        <translation>První čtený řádek obsahuje &amp;názvy sloupců</translation>
    </message>
    <message>
        <source>Columns</source>
        <translation>Sloupce</translation>
    </message>
    <message>
        <source>&amp;Patient ID:</source>
        <translation>ID &amp;pacienta:</translation>
    </message>
    <message>
        <source>Da&amp;te:</source>
        <translation>Da&amp;tum:</translation>
    </message>
    <message>
        <source>HbA1c &amp;value:</source>
        <translation>&amp;Hodnota HbA1c:</translation>
    </message>
    <message>
        <source>U&amp;nit:</source>
        <translation>&amp;Jednotka:</translation>
    </message>
    <message>
        <source>Without a date column each patient&apos;s values keep the order of the file.</source>
        <translation>Bez sloupce s daty zůstanou hodnoty každého pacienta v pořadí souboru.</translation>
    </message>
    <message>
        <source>A column that gives each value&apos;s unit (mmol/mol or %); used when the unit below is &quot;From the unit column&quot;.</source>
        <translation>Sloupec s jednotkou každé hodnoty (mmol/mol nebo %); použije se, je-li jednotka níže „Ze sloupce jednotek“.</translation>
    </message>
    <message>
        <source>Values</source>
        <translation>Hodnoty</translation>
    </message>
    <message>
        <source>ISO 8601 (2026-12-18)</source>
        <translation>ISO 8601 (2026-12-18)</translation>
    </message>
    <message>
        <source>d.M.yyyy (18.12.2026)</source>
        <translation>d.M.yyyy (18.12.2026)</translation>
    </message>
    <message>
        <source>M/d/yyyy (12/18/2026)</source>
        <translation>M/d/yyyy (12/18/2026)</translation>
    </message>
    <message>
        <source>d/M/yyyy (18/12/2026)</source>
        <translation>d/M/yyyy (18/12/2026)</translation>
    </message>
    <message>
        <source>Excel serial number (46374)</source>
        <translation>Pořadové číslo dne Excelu (46374)</translation>
    </message>
    <message>
        <source>A time after the date is allowed. Dates in ISO 8601 are read whatever the form.</source>
        <translation>Čas za datem je dovolen. Data v ISO 8601 se čtou při každém tvaru.</translation>
    </message>
    <message>
        <source>mmol/mol (IFCC)</source>
        <translation>mmol/mol (IFCC)</translation>
    </message>
    <message>
        <source>Percent (NGSP), converted to mmol/mol</source>
        <translation>Procenta (NGSP), převedená na mmol/mol</translation>
    </message>
    <message>
        <source>From the unit column</source>
        <translation>Ze sloupce jednotek</translation>
    </message>
    <message>
        <source>Percent becomes mmol/mol = 10.929 × (percent − 2.15). A unit written in the cell (&quot;7,1 %&quot;) counts for that value.</source>
        <translation>Procenta se převádějí: mmol/mol = 10,929 × (procenta − 2,15). Jednotka zapsaná v buňce („7,1 %“) platí pro tu hodnotu.</translation>
    </message>
    <message>
        <source>&amp;Unit:</source>
        <translation type="vanished">J&amp;ednotka hodnot:</translation>
    </message>
    <message>
        <source>keep each, in the order of the file</source>
        <translation>ponechat každou, v pořadí souboru</translation>
    </message>
    <message>
        <source>mean of the same day</source>
        <translation>průměr téhož dne</translation>
    </message>
    <message>
        <source>P&amp;review of the first lines:</source>
        <translation>Náh&amp;led prvních řádků:</translation>
    </message>
    <message>
        <source>&amp;Import</source>
        <translation>&amp;Importovat</translation>
    </message>
    <message>
        <source>(none)</source>
        <translation>(žádný)</translation>
    </message>
    <message>
        <source>Column %1</source>
        <translation>Sloupec %1</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>Choose the column of the patient IDs.</source>
        <translation>Zvolte sloupec s ID pacientů.</translation>
    </message>
    <message>
        <source>Choose the column of the HbA1c values.</source>
        <translation>Zvolte sloupec s hodnotami HbA1c.</translation>
    </message>
    <message>
        <source>The patient ID, the date, the value and the unit must each have a column of their own.</source>
        <translation>ID pacienta, datum, hodnota a jednotka musí mít každé svůj vlastní sloupec.</translation>
    </message>
    <message>
        <source>Choose the unit column, or one unit for all values.</source>
        <translation>Zvolte sloupec jednotek, nebo jednu jednotku pro všechny hodnoty.</translation>
    </message>
    <message>
        <source>row %1: %2</source>
        <translation>řádek %1: %2</translation>
    </message>
    <message>
        <source>line %1: %2</source>
        <translation>řádek %1: %2</translation>
    </message>
    <message>
        <source>The preview holds nothing to read after the column names.</source>
        <translation>Náhled za názvy sloupců neobsahuje nic ke čtení.</translation>
    </message>
    <message>
        <source>Nothing in the preview reads with these choices; %1</source>
        <translation>S touto volbou nelze v náhledu načíst nic; %1</translation>
    </message>
    <message>
        <source>The whole file: %1 read, none left out.</source>
        <translation>Celý soubor: načteno %1, nic nevynecháno.</translation>
    </message>
    <message>
        <source>The whole file: %1 read, %2 left out (first %3)</source>
        <translation>Celý soubor: načteno %1, vynecháno %2 (první %3)</translation>
    </message>
    <message>
        <source>The first %1 lines: %2 read, none left out.</source>
        <translation>Prvních %1 řádků: načteno %2, nic nevynecháno.</translation>
    </message>
    <message>
        <source>The first %1 lines: %2 read, %3 left out (first %4)</source>
        <translation>Prvních %1 řádků: načteno %2, vynecháno %3 (první %4)</translation>
    </message>
    <message>
        <source>Date f&amp;orm:</source>
        <translation>Tvar d&amp;ata:</translation>
    </message>
    <message>
        <source>Values of one d&amp;ay:</source>
        <translation>Hodnot&amp;y jednoho dne:</translation>
    </message>
    <message>
        <source>&amp;Unit of the values:</source>
        <translation>J&amp;ednotka hodnot:</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Zrušit</translation>
    </message>
</context>
<context>
    <name>ImportReportDialog</name>
    <message>
        <source>Import report</source>
        <translation>Zpráva o importu</translation>
    </message>
    <message>
        <source>%1 measurements of %2 patients read from “%3”.</source>
        <translation>Z „%3“ načteno %1 měření %2 pacientů.</translation>
    </message>
    <message>
        <source>%1 rows were left out.</source>
        <translation>Vynecháno řádků: %1.</translation>
    </message>
    <message>
        <source>%1 lines were left out.</source>
        <translation>Vynecháno řádků: %1.</translation>
    </message>
    <message>
        <source>%1 measurements fall on the same day as an earlier one of the same patient; each day&apos;s values are averaged.</source>
        <translation>Měření ve stejný den jako dřívější měření téhož pacienta: %1; hodnoty každého dne se průměrují.</translation>
    </message>
    <message>
        <source>%1 measurements fall on the same day as an earlier one of the same patient; all are kept, in the order of the file.</source>
        <translation>Měření ve stejný den jako dřívější měření téhož pacienta: %1; všechna zůstávají, v pořadí souboru.</translation>
    </message>
    <message>
        <source>%1 blank lines were skipped.</source>
        <translation>Přeskočeno prázdných řádků: %1.</translation>
    </message>
    <message>
        <source>The list shows the first %1; %2 more are not listed.</source>
        <translation>Seznam ukazuje prvních %1; dalších %2 v něm není.</translation>
    </message>
    <message>
        <source>%1 bytes are not text in the encoding chosen and read as “�”: check the encoding.</source>
        <translation>Bajtů, které ve zvoleném kódování nejsou textem a čtou se jako „�“: %1; zkontrolujte kódování.</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopírovat</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Kopírovat</translation>
    </message>
    <message>
        <source>Copies the selected lines, or all, for a spreadsheet</source>
        <translation>Zkopíruje vybrané řádky, nebo všechny, pro tabulkový procesor</translation>
    </message>
    <message>
        <source>&amp;Save as CSV...</source>
        <translation>&amp;Uložit jako CSV...</translation>
    </message>
    <message>
        <source>&amp;Back</source>
        <translation>&amp;Zpět</translation>
    </message>
    <message>
        <source>Back to the import&apos;s choices</source>
        <translation>Zpět k volbám importu</translation>
    </message>
    <message>
        <source>&amp;Open the patients</source>
        <translation>&amp;Otevřít pacienty</translation>
    </message>
    <message>
        <source>-left-out</source>
        <translation>-vynechane</translation>
    </message>
    <message>
        <source>Save the report</source>
        <translation>Uložit zprávu</translation>
    </message>
    <message>
        <source>CSV file (*.csv)</source>
        <translation>Soubor CSV (*.csv)</translation>
    </message>
    <message>
        <source>The report cannot replace the export it reports on. Choose another file name.</source>
        <translation>Zpráva nemůže nahradit export, o kterém podává zprávu. Zvolte jiný název souboru.</translation>
    </message>
    <message>
        <source>Cannot write %1: %2</source>
        <translation>%1 nelze zapsat: %2</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Zrušit</translation>
    </message>
</context>
<context>
    <name>LabExport</name>
    <message>
        <source>The values lie between %1 and %2, so they are taken for percent (NGSP); choose mmol/mol if they are not.</source>
        <translation>Hodnoty leží mezi %1 a %2, proto jsou brány jako procenta (NGSP); pokud jimi nejsou, zvolte mmol/mol.</translation>
    </message>
    <message>
        <source>No date in the first lines tells the day from the month; they are read as %1. Check the date form.</source>
        <translation>Žádné datum na prvních řádcích nerozliší den od měsíce; data se čtou jako %1. Zkontrolujte tvar data.</translation>
    </message>
    <message>
        <source>No column of dates was found: each patient&apos;s values keep the order of the file.</source>
        <translation>Nebyl nalezen sloupec s daty: hodnoty každého pacienta zůstanou v pořadí souboru.</translation>
    </message>
    <message>
        <source>line %1: %2</source>
        <translation>řádek %1: %2</translation>
    </message>
    <message>
        <source>The import was cancelled.</source>
        <translation>Import byl zrušen.</translation>
    </message>
    <message>
        <source>Same day as line %1 (patient %2, %3): the day&apos;s value is the mean of its values, %4 mmol/mol.</source>
        <translation>Stejný den jako řádek %1 (pacient %2, %3): hodnotou dne je průměr jeho hodnot, %4 mmol/mol.</translation>
    </message>
    <message>
        <source>Same day as line %1 (patient %2, %3): both values are kept, in the order of the file.</source>
        <translation>Stejný den jako řádek %1 (pacient %2, %3): obě hodnoty zůstávají, v pořadí souboru.</translation>
    </message>
    <message>
        <source>The file does not exist.</source>
        <translation>Soubor neexistuje.</translation>
    </message>
    <message>
        <source>It is a folder, not a file.</source>
        <translation>Jde o složku, ne o soubor.</translation>
    </message>
    <message>
        <source>The file cannot be opened (%1).</source>
        <translation>Soubor nelze otevřít (%1).</translation>
    </message>
    <message>
        <source>The line is longer than %1 characters, far beyond what an export holds.</source>
        <translation>Řádek je delší než %1 znaků, daleko víc, než export obsahuje.</translation>
    </message>
    <message>
        <source>A quote (&quot;) opens a field on this line and is never closed.</source>
        <translation>Uvozovka (&quot;) na tomto řádku otevírá pole a nikde se neuzavírá.</translation>
    </message>
    <message>
        <source>the patient ID</source>
        <translation>ID pacienta</translation>
    </message>
    <message>
        <source>the date</source>
        <translation>datum</translation>
    </message>
    <message>
        <source>the HbA1c value</source>
        <translation>hodnota HbA1c</translation>
    </message>
    <message>
        <source>the unit</source>
        <translation>jednotka</translation>
    </message>
    <message>
        <source>column %1</source>
        <translation>sloupec %1</translation>
    </message>
    <message>
        <source>The line is empty.</source>
        <translation>Řádek je prázdný.</translation>
    </message>
    <message>
        <source>Too few fields: %1 is in column %2, but the line has only %3.</source>
        <translation>Příliš málo polí: %1 je ve sloupci %2, ale řádek jich má jen %3.</translation>
    </message>
    <message>
        <source>The patient ID is empty.</source>
        <translation>ID pacienta je prázdné.</translation>
    </message>
    <message>
        <source>The HbA1c value is empty.</source>
        <translation>Hodnota HbA1c je prázdná.</translation>
    </message>
    <message>
        <source>%1 is a limit of the measuring range, not a measured value.</source>
        <translation>%1 je mez měřicího rozsahu, ne naměřená hodnota.</translation>
    </message>
    <message>
        <source>The HbA1c value %1 is not a number with the decimal separator “%2”.</source>
        <translation>Hodnota HbA1c %1 není číslo s desetinným oddělovačem „%2“.</translation>
    </message>
    <message>
        <source>The HbA1c value %1 is not above 0 mmol/mol.</source>
        <translation>Hodnota HbA1c %1 není nad 0 mmol/mol.</translation>
    </message>
    <message>
        <source>The unit %1 is not a unit of HbA1c (mmol/mol or %).</source>
        <translation>Jednotka %1 není jednotkou HbA1c (mmol/mol nebo %).</translation>
    </message>
    <message>
        <source>The HbA1c value %1 carries a unit that is not one of HbA1c (mmol/mol or %).</source>
        <translation>Hodnota HbA1c %1 nese jednotku, která není jednotkou HbA1c (mmol/mol nebo %).</translation>
    </message>
    <message>
        <source>The unit is empty.</source>
        <translation>Jednotka je prázdná.</translation>
    </message>
    <message>
        <source>The HbA1c value %1 and the unit column %2 name different units.</source>
        <translation>Hodnota HbA1c %1 a sloupec jednotek %2 uvádějí různé jednotky.</translation>
    </message>
    <message>
        <source>The date is empty.</source>
        <translation>Datum je prázdné.</translation>
    </message>
    <message>
        <source>%1 is not a date in the form %2.</source>
        <translation>%1 není datum ve tvaru %2.</translation>
    </message>
    <message>
        <source>%1 names no day of the calendar after 1899.</source>
        <translation>%1 neoznačuje žádný den kalendáře po roce 1899.</translation>
    </message>
    <message>
        <source>The date %1 lies in the future (today is %2).</source>
        <translation>Datum %1 leží v budoucnosti (dnes je %2).</translation>
    </message>
    <message>
        <source>The file cannot be read (%1).</source>
        <translation>Soubor nelze přečíst (%1).</translation>
    </message>
    <message>
        <source>“%1”</source>
        <translation>„%1“</translation>
    </message>
    <message>
        <source>%1 is not a spreadsheet&apos;s serial day number (46374 for 18 December 2026).</source>
        <translation>%1 není pořadové číslo dne tabulkového procesoru (46374 pro 18. prosince 2026).</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Median difference</source>
        <translation>Medián rozdílů</translation>
    </message>
    <message>
        <source>Linear least squares</source>
        <translation>Lineární regrese</translation>
    </message>
    <message>
        <source>C*e^(k*x)</source>
        <translation>C*e^(k*x)</translation>
    </message>
    <message>
        <source>Standard deviation</source>
        <translation>Směrodatná odchylka</translation>
    </message>
    <message>
        <source>Difference standard deviation offset</source>
        <translation>Směrodatná odchylka rozdílů s posunem</translation>
    </message>
    <message>
        <source>Interquartile range</source>
        <translation>Mezikvartilové rozpětí</translation>
    </message>
    <message>
        <source>Median</source>
        <translation>Medián</translation>
    </message>
    <message>
        <source>Average</source>
        <translation>Průměr</translation>
    </message>
    <message>
        <source>Glycated Hemoglobin</source>
        <translation>Glykovaný hemoglobin</translation>
    </message>
    <message>
        <source>Wrong Config</source>
        <translation>Chybná konfigurace</translation>
    </message>
    <message>
        <source>Config file doesn&apos;t exist or has invalid format. Default config will be created</source>
        <translation>Konfigurační soubor neexistuje nebo má neplatný formát. Bude vytvořena výchozí konfigurace</translation>
    </message>
    <message>
        <source>Open File</source>
        <translation type="vanished">Otevřít soubor</translation>
    </message>
    <message>
        <source>ctrl+o</source>
        <translation>ctrl+o</translation>
    </message>
    <message>
        <source>Open xlsx file with data</source>
        <translation>Otevřít soubor xlsx s daty</translation>
    </message>
    <message>
        <source>Save file</source>
        <translation>Uložit soubor</translation>
    </message>
    <message>
        <source>ctrl+s</source>
        <translation>ctrl+s</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation type="vanished">Ukončit</translation>
    </message>
    <message>
        <source>ctrl+q</source>
        <translation>ctrl+q</translation>
    </message>
    <message>
        <source>Export graph</source>
        <translation type="vanished">Exportovat graf</translation>
    </message>
    <message>
        <source>Export currently selected graph to svg</source>
        <translation>Exportovat právě vybraný graf do SVG</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation type="vanished">Nastavení</translation>
    </message>
    <message>
        <source>ctrl+t</source>
        <translation>ctrl+t</translation>
    </message>
    <message>
        <source>Save data analysis</source>
        <translation type="vanished">Uložit analýzu dat</translation>
    </message>
    <message>
        <source>ctrl+d</source>
        <translation>ctrl+d</translation>
    </message>
    <message>
        <source>Groups graph</source>
        <translation>Graf skupin</translation>
    </message>
    <message>
        <source>ctrl+l</source>
        <translation>ctrl+l</translation>
    </message>
    <message>
        <source>Close file</source>
        <translation type="vanished">Zavřít soubor</translation>
    </message>
    <message>
        <source>ctrl+h</source>
        <translation>ctrl+h</translation>
    </message>
    <message>
        <source>File</source>
        <translation type="vanished">Soubor</translation>
    </message>
    <message>
        <source>Legend</source>
        <translation>Legenda</translation>
    </message>
    <message>
        <source>Better value color: Green</source>
        <translation>Barva lepší hodnoty: zelená</translation>
    </message>
    <message>
        <source>Worse value color: Red</source>
        <translation>Barva horší hodnoty: červená</translation>
    </message>
    <message>
        <source>Center value color: Blue</source>
        <translation>Barva hodnoty rovné středu: modrá</translation>
    </message>
    <message>
        <source>Additional info: In brackets is on which axis that specific method will be displayed.</source>
        <translation>Doplňující informace: V závorce je uvedeno, na které ose se daná metoda zobrazí.</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Informace</translation>
    </message>
    <message>
        <source>Method Results: Convergence/Variability</source>
        <translation>Výsledky: konvergence/variabilita</translation>
    </message>
    <message>
        <source>Convergence: B - Better, W - Worse</source>
        <translation>Konvergence: B – lepší, W – horší</translation>
    </message>
    <message>
        <source>Variability: B - Better, W - Worse </source>
        <translation>Variabilita: B – lepší, W – horší </translation>
    </message>
    <message>
        <source>Convergence:</source>
        <translation>Konvergence:</translation>
    </message>
    <message>
        <source>Variability:</source>
        <translation>Variabilita:</translation>
    </message>
    <message>
        <source>Center method:</source>
        <translation>Metoda středu:</translation>
    </message>
    <message>
        <source>Offset:</source>
        <translation>Posun:</translation>
    </message>
    <message>
        <source>Show graph</source>
        <translation>Zobrazit graf</translation>
    </message>
    <message>
        <source>Reset selection</source>
        <translation>Zrušit výběr</translation>
    </message>
    <message>
        <source>Open file</source>
        <translation>Otevřít soubor</translation>
    </message>
    <message>
        <source>Xlsx document (*.xlsx)</source>
        <translation>Dokument xlsx (*.xlsx)</translation>
    </message>
    <message>
        <source>Reading %1</source>
        <translation>Načítá se %1</translation>
    </message>
    <message>
        <source>%1 holds no patients. The workbook needs the patient IDs in column A from row 2 and their HbA1c values from column B on.</source>
        <translation>%1 neobsahuje žádné pacienty. Sešit musí mít ID pacientů ve sloupci A od řádku 2 a jejich hodnoty HbA1c od sloupce B dále.</translation>
    </message>
    <message>
        <source>No data</source>
        <translation>Žádná data</translation>
    </message>
    <message>
        <source>No data to save</source>
        <translation>Nejsou žádná data k uložení</translation>
    </message>
    <message>
        <source>Svg export</source>
        <translation>Export SVG</translation>
    </message>
    <message>
        <source>No graphs selected for export</source>
        <translation>Pro export není vybrán žádný graf</translation>
    </message>
    <message>
        <source>Save SVG</source>
        <translation>Uložit SVG</translation>
    </message>
    <message>
        <source>SVG files (*.svg)</source>
        <translation>Soubory SVG (*.svg)</translation>
    </message>
    <message>
        <source>Graphs export</source>
        <translation>Export grafů</translation>
    </message>
    <message>
        <source>Graph successfully exported</source>
        <translation>Graf byl úspěšně exportován</translation>
    </message>
    <message>
        <source>The graph could not be exported to %1: %2</source>
        <translation>Graf nelze exportovat do %1: %2</translation>
    </message>
    <message>
        <source>Save analysis</source>
        <translation>Uložit analýzu</translation>
    </message>
    <message>
        <source>Writing %1</source>
        <translation>Zapisuje se %1</translation>
    </message>
    <message>
        <source>The file %1 could not be saved: %2</source>
        <translation>Soubor %1 nelze uložit: %2</translation>
    </message>
    <message>
        <source>No data to visualize</source>
        <translation>Nejsou žádná data k zobrazení</translation>
    </message>
    <message>
        <source>Graph </source>
        <translation>Graf </translation>
    </message>
    <message>
        <source>0 selected</source>
        <translation>Nic není vybráno</translation>
    </message>
    <message>
        <source>Please select rows from table above to display as graph</source>
        <translation>Vyberte v tabulce řádky, které chcete zobrazit v grafu</translation>
    </message>
    <message>
        <source>Graph name</source>
        <translation>Název grafu</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Název</translation>
    </message>
    <message>
        <source>HbA1c value graph</source>
        <translation>Graf hodnot HbA1c</translation>
    </message>
    <message>
        <source>Patient result graph</source>
        <translation>Graf výsledků pacientů</translation>
    </message>
    <message>
        <source>Select ideal kvadrant</source>
        <translation>Vyberte ideální kvadrant</translation>
    </message>
    <message>
        <source>Kvadrant 1 (W/W)</source>
        <translation>Kvadrant 1 (W/W)</translation>
    </message>
    <message>
        <source>Kvadrant 2 (B/W)</source>
        <translation>Kvadrant 2 (B/W)</translation>
    </message>
    <message>
        <source>Kvadrant 3 (B/B)</source>
        <translation>Kvadrant 3 (B/B)</translation>
    </message>
    <message>
        <source>Kvadrant 4 (W/B)</source>
        <translation>Kvadrant 4 (W/B)</translation>
    </message>
    <message>
        <source>No ideal</source>
        <translation>Bez ideálního kvadrantu</translation>
    </message>
    <message>
        <source>Methods</source>
        <translation>Metody</translation>
    </message>
    <message>
        <source>How every measure, centre and quadrant is computed</source>
        <translation>Jak se počítají jednotlivé ukazatele, středy a kvadranty</translation>
    </message>
    <message>
        <source>About</source>
        <translation type="vanished">O programu</translation>
    </message>
    <message>
        <source>Help</source>
        <translation type="vanished">Nápověda</translation>
    </message>
    <message>
        <source>Only one workbook can be open at a time. %1 is opened; not opened: %2</source>
        <translation>Najednou lze mít otevřený jen jeden sešit. Otevře se %1; neotevřené soubory: %2</translation>
    </message>
    <message>
        <source>HbA1c in percent?</source>
        <translation>HbA1c v procentech?</translation>
    </message>
    <message>
        <source>All HbA1c values in %1 lie between 3 and 20, so they look like percent (NGSP/DCCT) rather than mmol/mol (IFCC); the program scores them as they stand. To convert: mmol/mol = 10.929 x (percent - 2.15).</source>
        <translation>Všechny hodnoty HbA1c v souboru %1 leží mezi 3 a 20, vypadají tedy jako procenta (NGSP/DCCT), nikoli jako mmol/mol (IFCC); program je vyhodnotí tak, jak jsou. Převod: mmol/mol = 10,929 × (procenta − 2,15).</translation>
    </message>
    <message>
        <source>The description of the methods was not found: %1</source>
        <translation>Popis metod nebyl nalezen: %1</translation>
    </message>
    <message>
        <source>The description of the methods could not be read from %1: %2</source>
        <translation>Popis metod nelze načíst ze souboru %1: %2</translation>
    </message>
    <message>
        <source>%1 &gt; %2 describes how every measure, centre and quadrant is computed.</source>
        <translation>%1 &gt; %2 popisuje, jak se počítají jednotlivé ukazatele, středy a kvadranty.</translation>
    </message>
    <message>
        <source>The same text is in %1.</source>
        <translation>Tentýž text je v souboru %1.</translation>
    </message>
    <message>
        <source>version %1</source>
        <translation>verze %1</translation>
    </message>
    <message>
        <source>Scores every patient&apos;s series of HbA1c values (mmol/mol) on three convergence and three variability measures, compares each patient with the population&apos;s median or average and places the patient in one of four quadrants.</source>
        <translation>Hodnotí řadu hodnot HbA1c (mmol/mol) každého pacienta třemi ukazateli konvergence a třemi ukazateli variability, porovná každého pacienta s mediánem nebo průměrem populace a zařadí jej do jednoho ze čtyř kvadrantů.</translation>
    </message>
    <message>
        <source>The settings are kept in config.ini in the working directory: %1</source>
        <translation>Nastavení se ukládá do souboru config.ini v pracovní složce: %1</translation>
    </message>
    <message>
        <source>About Glycated Hemoglobin</source>
        <translation>O programu Glykovaný hemoglobin</translation>
    </message>
    <message>
        <source>Method agreement</source>
        <translation>Shoda metod</translation>
    </message>
    <message>
        <source>ctrl+g</source>
        <translation>ctrl+g</translation>
    </message>
    <message>
        <source>How far the method combinations agree with each other and with the ideal marks</source>
        <translation>Jak se kombinace metod shodují navzájem a s ideálními kvadranty</translation>
    </message>
    <message>
        <source>Analysis</source>
        <translation type="vanished">Analýza</translation>
    </message>
    <message>
        <source>No data to compare</source>
        <translation>Žádná data k porovnání</translation>
    </message>
    <message>
        <source>Import marks...</source>
        <translation type="vanished">Importovat označení...</translation>
    </message>
    <message>
        <source>Read ideal quadrant marks from a CSV file</source>
        <translation>Načíst označení ideálních kvadrantů ze souboru CSV</translation>
    </message>
    <message>
        <source>Export marks...</source>
        <translation type="vanished">Exportovat označení...</translation>
    </message>
    <message>
        <source>Write the ideal quadrant marks to a CSV file</source>
        <translation>Zapsat označení ideálních kvadrantů do souboru CSV</translation>
    </message>
    <message>
        <source>Unsaved marks</source>
        <translation>Neuložená označení</translation>
    </message>
    <message>
        <source>Export marks</source>
        <translation>Exportovat označení</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>Zahodit</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Zrušit</translation>
    </message>
    <message>
        <source>Open a workbook first: the marks belong to its patients.</source>
        <translation>Nejprve otevřete sešit: označení patří k jeho pacientům.</translation>
    </message>
    <message>
        <source>Import marks</source>
        <translation>Import označení</translation>
    </message>
    <message>
        <source>Marks (*.csv);;All files (*)</source>
        <translation>Označení (*.csv);;Všechny soubory (*)</translation>
    </message>
    <message>
        <source>No mark was changed: %1</source>
        <translation>Žádné označení nebylo změněno: %1</translation>
    </message>
    <message>
        <source>%1, line %2: %3

No mark was changed.</source>
        <translation>%1, řádek %2: %3

Žádné označení nebylo změněno.</translation>
    </message>
    <message>
        <source>Marks (*.csv)</source>
        <translation>Označení (*.csv)</translation>
    </message>
    <message>
        <source>The marks could not be exported to %1: %2</source>
        <translation>Označení nelze exportovat do %1: %2</translation>
    </message>
    <message>
        <source>Marks imported from %1: %2.</source>
        <translation>Označení importovaná ze souboru %1: %2.</translation>
    </message>
    <message>
        <source>The ideal quadrant marks changed since they were last exported or written into a data analysis workbook (patients whose mark changed: %1). Export them before they are lost?</source>
        <translation>Označení ideálních kvadrantů se od posledního exportu nebo zápisu do sešitu analýzy dat změnila (pacienti se změněným označením: %1). Exportovat je, než se ztratí?</translation>
    </message>
    <message>
        <source>Filter IDs</source>
        <translation>Filtrovat ID</translation>
    </message>
    <message>
        <source>Shows only the patients whose ID contains this text, upper and lower case alike. Esc shows all patients again.</source>
        <translation>Zobrazí jen pacienty, jejichž ID obsahuje tento text, bez ohledu na velká a malá písmena. Esc opět zobrazí všechny pacienty.</translation>
    </message>
    <message>
        <source>%1 — %2 — %3</source>
        <translation>%1 — %2 — %3</translation>
    </message>
    <message>
        <source>%1 marks.csv</source>
        <translation>%1 označení.csv</translation>
    </message>
    <message>
        <source>Export report...</source>
        <translation type="vanished">Exportovat zprávu...</translation>
    </message>
    <message>
        <source>Write a PDF report of the workbook: its groups graph, the method agreement and the methods</source>
        <translation>Zapsat zprávu o sešitu ve formátu PDF: graf skupin, shodu metod a metody</translation>
    </message>
    <message>
        <source>No data to report</source>
        <translation>Nejsou žádná data pro zprávu</translation>
    </message>
    <message>
        <source>Export report</source>
        <translation>Export zprávy</translation>
    </message>
    <message>
        <source>PDF files (*.pdf)</source>
        <translation>Soubory PDF (*.pdf)</translation>
    </message>
    <message>
        <source>The report was written to %1.</source>
        <translation>Zpráva byla zapsána do %1.</translation>
    </message>
    <message>
        <source>The report could not be written to %1: %2</source>
        <translation>Zprávu nelze zapsat do %1: %2</translation>
    </message>
    <message>
        <source>%1 per year</source>
        <translation>%1 za rok</translation>
    </message>
    <message>
        <source>%1 holds no marks: %2. No mark was changed.</source>
        <translation>%1 neobsahuje žádná označení: %2. Žádné označení nebylo změněno.</translation>
    </message>
    <message>
        <source>&amp;Open File</source>
        <translation>&amp;Otevřít soubor</translation>
    </message>
    <message>
        <source>&amp;Save file</source>
        <translation>&amp;Uložit soubor</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>U&amp;končit</translation>
    </message>
    <message>
        <source>&amp;Export graph</source>
        <translation>&amp;Exportovat graf</translation>
    </message>
    <message>
        <source>Se&amp;ttings</source>
        <translation>Nas&amp;tavení</translation>
    </message>
    <message>
        <source>Save data &amp;analysis</source>
        <translation>Uložit &amp;analýzu dat</translation>
    </message>
    <message>
        <source>&amp;Import marks...</source>
        <translation>&amp;Importovat označení...</translation>
    </message>
    <message>
        <source>ctrl+m</source>
        <translation>ctrl+m</translation>
    </message>
    <message>
        <source>Export &amp;marks...</source>
        <translation>Expo&amp;rtovat označení...</translation>
    </message>
    <message>
        <source>ctrl+shift+m</source>
        <translation>ctrl+shift+m</translation>
    </message>
    <message>
        <source>&amp;Groups graph</source>
        <translation>&amp;Graf skupin</translation>
    </message>
    <message>
        <source>&amp;Close file</source>
        <translation>&amp;Zavřít soubor</translation>
    </message>
    <message>
        <source>Open &amp;Recent</source>
        <translation type="vanished">Otevřít &amp;nedávný</translation>
    </message>
    <message>
        <source>Open one of the workbooks opened last</source>
        <translation>Otevře jeden z naposledy otevřených sešitů</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Soubor</translation>
    </message>
    <message>
        <source>&amp;Method agreement</source>
        <translation>&amp;Shoda metod</translation>
    </message>
    <message>
        <source>&amp;Analysis</source>
        <translation>&amp;Analýza</translation>
    </message>
    <message>
        <source>&amp;Methods</source>
        <translation>&amp;Metody</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>&amp;O programu</translation>
    </message>
    <message>
        <source>&amp;Window</source>
        <translation>&amp;Okno</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Nápověda</translation>
    </message>
    <message>
        <source>Click a column&apos;s title to sort by it; click again to reverse the order, a third time for the workbook&apos;s order.</source>
        <translation>Klepnutím na název sloupce se podle něj seřadí; dalším klepnutím se pořadí obrátí, třetím se vrátí pořadí sešitu.</translation>
    </message>
    <message>
        <source>Click a method to sort the patients by its result; click again to reverse the order, a third time for the workbook&apos;s order.</source>
        <translation>Klepnutím na metodu se pacienti seřadí podle jejího výsledku; dalším klepnutím se pořadí obrátí, třetím se vrátí pořadí sešitu.</translation>
    </message>
    <message>
        <source>Saved %1</source>
        <translation>Uloženo: %1</translation>
    </message>
    <message>
        <source>Click an ID to sort the patients by ID; click again to reverse the order, a third time for the workbook&apos;s order.</source>
        <translation>Klepnutím na ID se pacienti seřadí podle ID; dalším klepnutím se pořadí obrátí, třetím se vrátí pořadí sešitu.</translation>
    </message>
    <message>
        <source>Export re&amp;port...</source>
        <translation type="vanished">Ex&amp;portovat zprávu...</translation>
    </message>
    <message>
        <source>&amp;Print...</source>
        <translation>Ti&amp;sk...</translation>
    </message>
    <message>
        <source>ctrl+shift+p</source>
        <translation>ctrl+shift+p</translation>
    </message>
    <message>
        <source>Print the current graph window</source>
        <translation>Vytisknout aktuální okno grafu</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Tisk</translation>
    </message>
    <message>
        <source>No graph window to print</source>
        <translation>Není žádné okno grafu k tisku</translation>
    </message>
    <message>
        <source>The graph could not be printed: the printer did not start.</source>
        <translation>Graf nelze vytisknout: tiskárna se nespustila.</translation>
    </message>
    <message>
        <source>Ope&amp;n Recent</source>
        <translation>Otevřít &amp;nedávný</translation>
    </message>
    <message>
        <source>Export &amp;report...</source>
        <translation>Ex&amp;portovat zprávu...</translation>
    </message>
    <message>
        <source>Laboratory export (*.csv *.tsv *.txt)</source>
        <translation>Laboratorní export (*.csv *.tsv *.txt)</translation>
    </message>
    <message>
        <source>%1 — %2</source>
        <translation>%1 — %2</translation>
    </message>
    <message>
        <source>Import laboratory export...</source>
        <translation type="vanished">Importovat laboratorní export...</translation>
    </message>
    <message>
        <source>Read a laboratory&apos;s export of one HbA1c measurement per line (CSV or a workbook), with dates and units</source>
        <translation>Načte export laboratoře s jedním měřením HbA1c na řádek (CSV nebo sešit), s daty a jednotkami</translation>
    </message>
    <message>
        <source>Import laboratory export</source>
        <translation>Import laboratorního exportu</translation>
    </message>
    <message>
        <source>Laboratory export (*.csv *.tsv *.txt *.xlsx)</source>
        <translation>Laboratorní export (*.csv *.tsv *.txt *.xlsx)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Všechny soubory (*)</translation>
    </message>
    <message>
        <source>Cannot import %1: the file does not exist.</source>
        <translation>%1 nelze importovat: soubor neexistuje.</translation>
    </message>
    <message>
        <source>Cannot import %1: it is a folder, not a file.</source>
        <translation>%1 nelze importovat: jde o složku, ne o soubor.</translation>
    </message>
    <message>
        <source>Cannot import %1: %2</source>
        <translation>%1 nelze importovat: %2</translation>
    </message>
    <message>
        <source>%1 is empty: it holds no lines to import.</source>
        <translation>%1 je prázdný: neobsahuje žádné řádky k importu.</translation>
    </message>
    <message>
        <source>Importing %1</source>
        <translation>Importuje se %1</translation>
    </message>
    <message>
        <source>%1 holds no measurements after the column names.</source>
        <translation>%1 za názvy sloupců neobsahuje žádná měření.</translation>
    </message>
    <message>
        <source>No line of %1 reads as an HbA1c measurement with these choices: %2</source>
        <translation>S touto volbou nelze žádný řádek %1 načíst jako měření HbA1c: %2</translation>
    </message>
    <message>
        <source>Import &amp;laboratory export...</source>
        <translation>Importovat &amp;laboratorní export...</translation>
    </message>
</context>
<context>
    <name>MarksFile</name>
    <message>
        <source>the quadrant %1 is not 1, 2, 3, 4, or -1 for none</source>
        <translation>kvadrant %1 není 1, 2, 3, 4 ani -1 pro žádný</translation>
    </message>
    <message>
        <source>%1; a file that names the patients by ID starts with the line &quot;id,quadrant&quot;</source>
        <translation>%1; soubor, který pacienty uvádí podle ID, začíná řádkem &quot;id,quadrant&quot;</translation>
    </message>
    <message>
        <source>expected &quot;row,quadrant&quot; (two fields separated by one comma), found %1</source>
        <translation>očekáváno &quot;row,quadrant&quot; (dvě pole oddělená jednou čárkou), nalezeno %1</translation>
    </message>
    <message>
        <source>the row %1 is not a row number (a whole number from 2)</source>
        <translation>řádek %1 není číslo řádku (celé číslo od 2)</translation>
    </message>
    <message>
        <source>row %1 holds no patient: row 1 is the header and patients start at row 2</source>
        <translation>na řádku %1 není žádný pacient: řádek 1 je záhlaví a pacienti začínají na řádku 2</translation>
    </message>
    <message>
        <source>row %1 is past the last row a workbook can have</source>
        <translation>řádek %1 leží za posledním řádkem, který sešit může mít</translation>
    </message>
    <message>
        <source>row %1 is already given on line %2; give each row once</source>
        <translation>řádek %1 je už uveden na řádku %2; každý řádek uveďte jen jednou</translation>
    </message>
    <message>
        <source>expected &quot;id,quadrant&quot; (two fields separated by one comma), found %1; an ID that holds a comma goes in double quotes</source>
        <translation>očekáváno &quot;id,quadrant&quot; (dvě pole oddělená jednou čárkou), nalezeno %1; ID s čárkou patří do dvojitých uvozovek</translation>
    </message>
    <message>
        <source>the ID that starts on this line has no closing double quote</source>
        <translation>ID, které začíná na tomto řádku, nemá uzavírací dvojitou uvozovku</translation>
    </message>
    <message>
        <source>the quoted ID %1 is not followed by a comma and a quadrant</source>
        <translation>za ID %1 v uvozovkách nenásleduje čárka a kvadrant</translation>
    </message>
    <message>
        <source>the quoted ID %1 is followed by %2 where a comma should be</source>
        <translation>za ID %1 v uvozovkách následuje %2 místo čárky</translation>
    </message>
    <message>
        <source>the ID is empty, and an empty ID names no patient</source>
        <translation>ID je prázdné a prázdné ID neoznačuje žádného pacienta</translation>
    </message>
    <message>
        <source>the ID %1 is not valid UTF-8: save the file as UTF-8 text</source>
        <translation>ID %1 není platné UTF-8: uložte soubor jako text v UTF-8</translation>
    </message>
    <message>
        <source>the ID %1 is already given on line %2; give each ID once</source>
        <translation>ID %1 je už uvedeno na řádku %2; každé ID uveďte jen jednou</translation>
    </message>
    <message>
        <source>no patient of the workbook has the ID %1 (IDs are compared exactly: blanks and letter case count)</source>
        <translation>žádný pacient sešitu nemá ID %1 (ID se porovnávají přesně: záleží na mezerách i velikosti písmen)</translation>
    </message>
    <message>
        <source>the ID %1 is held by %2 patients of the workbook (rows %3): mark them in a file of &quot;row,quadrant&quot; lines</source>
        <translation>ID %1 má v sešitu %2 pacientů (řádky %3): označte je v souboru s řádky &quot;row,quadrant&quot;</translation>
    </message>
    <message>
        <source>row %1 holds no patient: the workbook has its only patient in row 2</source>
        <translation>na řádku %1 není žádný pacient: sešit má jediného pacienta na řádku 2</translation>
    </message>
    <message>
        <source>row %1 holds no patient: the workbook has patients in rows 2 to %2</source>
        <translation>na řádku %1 není žádný pacient: sešit má pacienty na řádcích 2 až %2</translation>
    </message>
    <message>
        <source>%1 is a folder, not a file of marks</source>
        <translation>%1 je složka, ne soubor s označeními</translation>
    </message>
    <message>
        <source>%1 cannot be read: %2</source>
        <translation>%1 nelze načíst: %2</translation>
    </message>
    <message>
        <source>%1 is too large for a file of marks</source>
        <translation>%1 je na soubor s označeními příliš velký</translation>
    </message>
    <message>
        <source>it holds only its header line</source>
        <translation>obsahuje jen řádek se záhlavím</translation>
    </message>
    <message>
        <source>it is empty</source>
        <translation>je prázdný</translation>
    </message>
</context>
<context>
    <name>RecentFiles</name>
    <message>
        <source>&amp;Clear list</source>
        <translation>&amp;Vymazat seznam</translation>
    </message>
    <message>
        <source>Forget the files opened last</source>
        <translation>Zapomene naposledy otevřené soubory</translation>
    </message>
    <message>
        <source>&amp;%1 %2</source>
        <translation>&amp;%1 %2</translation>
    </message>
    <message>
        <source>%1 %2</source>
        <translation>%1 %2</translation>
    </message>
</context>
<context>
    <name>ResultSubWindow</name>
    <message>
        <source>Median difference</source>
        <translation>Medián rozdílů</translation>
    </message>
    <message>
        <source>Linear least squares fitting</source>
        <translation>Lineární regrese metodou nejmenších čtverců</translation>
    </message>
    <message>
        <source>C*e^(k*x)</source>
        <translation>C*e^(k*x)</translation>
    </message>
    <message>
        <source>Standard deviation</source>
        <translation>Směrodatná odchylka</translation>
    </message>
    <message>
        <source>Difference standard deviation offset</source>
        <translation>Směrodatná odchylka rozdílů s posunem</translation>
    </message>
    <message>
        <source>Interquartile range</source>
        <translation>Mezikvartilové rozpětí</translation>
    </message>
    <message>
        <source>Nothing to place: the population has no centre for these methods</source>
        <translation>Není co zobrazit: populace nemá pro tyto metody střed</translation>
    </message>
    <message>
        <source>Nothing to place: no patient has a value for both methods</source>
        <translation>Není co zobrazit: žádný pacient nemá hodnotu obou metod</translation>
    </message>
    <message>
        <source>Convergence</source>
        <translation>Konvergence</translation>
    </message>
    <message>
        <source>Variability</source>
        <translation>Variabilita</translation>
    </message>
    <message>
        <source>B/W</source>
        <translation>B/W</translation>
    </message>
    <message>
        <source>W/W</source>
        <translation>W/W</translation>
    </message>
    <message>
        <source>B/B</source>
        <translation>B/B</translation>
    </message>
    <message>
        <source>W/B</source>
        <translation>W/B</translation>
    </message>
    <message>
        <source>Convergence: </source>
        <translation>Konvergence: </translation>
    </message>
    <message>
        <source>Variability: </source>
        <translation>Variabilita: </translation>
    </message>
    <message>
        <source>Show IDs</source>
        <translation>Zobrazit ID</translation>
    </message>
    <message>
        <source>Reset view</source>
        <translation>Obnovit zobrazení</translation>
    </message>
    <message>
        <source>%1 · %2 %</source>
        <translation>%1 · %2 %</translation>
    </message>
    <message>
        <source>Left out for want of a value: %1</source>
        <translation>Vynecháno pro chybějící hodnotu: %1</translation>
    </message>
    <message>
        <source>%1 per year</source>
        <translation>%1 za rok</translation>
    </message>
    <message>
        <source>Left out for want of a value or of visits: %1</source>
        <translation>Vynecháno pro chybějící hodnotu nebo málo návštěv: %1</translation>
    </message>
    <message>
        <source>Patients on one spot</source>
        <translation>Pacientů na jednom místě</translation>
    </message>
</context>
<context>
    <name>SettingsDialog</name>
    <message>
        <source>Settings</source>
        <translation>Nastavení</translation>
    </message>
    <message>
        <source>Method</source>
        <translation>Metoda</translation>
    </message>
    <message>
        <source>Median difference</source>
        <translation>Medián rozdílů</translation>
    </message>
    <message>
        <source>Linear least squares</source>
        <translation>Lineární regrese</translation>
    </message>
    <message>
        <source>C*e^(k*x)</source>
        <translation>C*e^(k*x)</translation>
    </message>
    <message>
        <source>Convergence</source>
        <translation>Konvergence</translation>
    </message>
    <message>
        <source>Standard deviation</source>
        <translation>Směrodatná odchylka</translation>
    </message>
    <message>
        <source>Difference standard deviation offset</source>
        <translation>Směrodatná odchylka rozdílů s posunem</translation>
    </message>
    <message>
        <source>Interquartile range</source>
        <translation>Mezikvartilové rozpětí</translation>
    </message>
    <message>
        <source>Variability</source>
        <translation>Variabilita</translation>
    </message>
    <message>
        <source>Show information</source>
        <translation>Zobrazit informace</translation>
    </message>
    <message>
        <source>Show info (above right table)</source>
        <translation>Zobrazit informace (nad pravou tabulkou)</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Zrušit</translation>
    </message>
    <message>
        <source>Center method</source>
        <translation>Metoda středu</translation>
    </message>
    <message>
        <source>Average</source>
        <translation>Průměr</translation>
    </message>
    <message>
        <source>Median</source>
        <translation>Medián</translation>
    </message>
    <message>
        <source>Offset</source>
        <translation>Posun</translation>
    </message>
    <message>
        <source>Offset count</source>
        <translation>Počet vynechaných hodnot</translation>
    </message>
    <message>
        <source>Time axis</source>
        <translation>Časová osa</translation>
    </message>
    <message>
        <source>Visit number (as defined)</source>
        <translation>Pořadí návštěvy (podle definice)</translation>
    </message>
    <message>
        <source>Years since the first visit</source>
        <translation>Roky od první návštěvy</translation>
    </message>
    <message>
        <source>What the convergence measures count time in: per visit, or per year on the visit dates (slope and exponent per year, median of the rates per year). The variability measures do not depend on it.</source>
        <translation>V čem metody konvergence měří čas: na návštěvu, nebo za rok podle dat návštěv (sklon a exponent za rok, medián změn za rok). Metody variability na něm nezávisí.</translation>
    </message>
    <message>
        <source>Only for data with visit dates: import a laboratory export (File &gt; Import laboratory export...).</source>
        <translation>Jen pro data s daty návštěv: importujte laboratorní export (Soubor &gt; Importovat laboratorní export...).</translation>
    </message>
    <message>
        <source>Include</source>
        <translation>Zahrnout</translation>
    </message>
    <message>
        <source>every patient</source>
        <translation>každý pacient</translation>
    </message>
    <message>
        <source>A patient with fewer HbA1c values is not classified: no verdict, no quadrant, and no part in the centres or the method agreement. Its results are still shown.</source>
        <translation>Pacient s menším počtem hodnot HbA1c není zařazen: nemá hodnocení ani kvadrant a nepodílí se na středech ani na shodě metod. Jeho výsledky se přesto zobrazují.</translation>
    </message>
    <message>
        <source>Minimum visits</source>
        <translation>Nejmenší počet návštěv</translation>
    </message>
    <message>
        <source>Method agreement</source>
        <translation>Shoda metod</translation>
    </message>
    <message>
        <source>off</source>
        <translation>vypnuto</translation>
    </message>
    <message>
        <source>Resamples of the bootstrap intervals of every kappa in the method agreement; more take longer and vary less. 0 turns the bootstrap off.</source>
        <translation>Počet převzorkování bootstrapových intervalů každé kappa ve shodě metod; více trvá déle a méně kolísá. 0 bootstrap vypne.</translation>
    </message>
    <message>
        <source>Bootstrap resamples</source>
        <translation>Převzorkování bootstrapu</translation>
    </message>
</context>
<context>
    <name>SvgExport</name>
    <message>
        <source>The graph window holds no graphs to export.</source>
        <translation>Okno grafu neobsahuje žádné grafy k exportu.</translation>
    </message>
    <message>
        <source>The SVG file could not be started.</source>
        <translation>Zápis souboru SVG nelze zahájit.</translation>
    </message>
</context>
<context>
    <name>WindowMenu</name>
    <message>
        <source>Cl&amp;ose</source>
        <translation>&amp;Zavřít</translation>
    </message>
    <message>
        <source>Close the current window</source>
        <translation>Zavře aktuální okno</translation>
    </message>
    <message>
        <source>Close &amp;all</source>
        <translation>Zavřít &amp;vše</translation>
    </message>
    <message>
        <source>Close all windows</source>
        <translation>Zavře všechna okna</translation>
    </message>
    <message>
        <source>&amp;Tile</source>
        <translation>&amp;Dlaždice</translation>
    </message>
    <message>
        <source>Arrange the windows side by side</source>
        <translation>Uspořádá okna vedle sebe</translation>
    </message>
    <message>
        <source>&amp;Cascade</source>
        <translation>&amp;Kaskáda</translation>
    </message>
    <message>
        <source>Arrange the windows in a cascade</source>
        <translation>Uspořádá okna do kaskády</translation>
    </message>
    <message>
        <source>Ne&amp;xt</source>
        <translation>Da&amp;lší</translation>
    </message>
    <message>
        <source>Go to the next window</source>
        <translation>Přejde na další okno</translation>
    </message>
    <message>
        <source>Pre&amp;vious</source>
        <translation>&amp;Předchozí</translation>
    </message>
    <message>
        <source>Go to the previous window</source>
        <translation>Přejde na předchozí okno</translation>
    </message>
    <message>
        <source>&amp;%1 %2</source>
        <translation>&amp;%1 %2</translation>
    </message>
    <message>
        <source>%1 %2</source>
        <translation>%1 %2</translation>
    </message>
</context>
<context>
    <name>Workbook</name>
    <message>
        <source>It is not a relationships part.</source>
        <translation>Nejde o část popisující vztahy (relationships).</translation>
    </message>
    <message>
        <source>It is not a workbook.</source>
        <translation>Nejde o sešit.</translation>
    </message>
    <message>
        <source>The file does not exist.</source>
        <translation>Soubor neexistuje.</translation>
    </message>
    <message>
        <source>It is a folder, not a file.</source>
        <translation>Jde o složku, ne o soubor.</translation>
    </message>
    <message>
        <source>The file cannot be opened (%1).</source>
        <translation>Soubor nelze otevřít (%1).</translation>
    </message>
    <message>
        <source>The file is empty (0 bytes).</source>
        <translation>Soubor je prázdný (0 bajtů).</translation>
    </message>
    <message>
        <source>The file cannot be read (%1).</source>
        <translation>Soubor nelze přečíst (%1).</translation>
    </message>
    <message>
        <source>It is an old binary Excel workbook (.xls) or a password-protected workbook, which this program cannot read. Open it in your spreadsheet program, remove any password and save it as an Excel workbook (.xlsx).</source>
        <translation>Jde o starý binární sešit Excelu (.xls) nebo o sešit chráněný heslem, který tento program neumí přečíst. Otevřete jej v tabulkovém procesoru, odstraňte případné heslo a uložte jej jako sešit Excelu (.xlsx).</translation>
    </message>
    <message>
        <source>It is a text file (for example CSV), not an Excel workbook. Open it in your spreadsheet program and save it as an Excel workbook (.xlsx).</source>
        <translation>Jde o textový soubor (například CSV), ne o sešit Excelu. Otevřete jej v tabulkovém procesoru a uložte jej jako sešit Excelu (.xlsx).</translation>
    </message>
    <message>
        <source>It is not an Excel workbook (.xlsx): the file is not a zip archive.</source>
        <translation>Nejde o sešit Excelu (.xlsx): soubor není archiv zip.</translation>
    </message>
    <message>
        <source>It is an OpenDocument file (for example .ods), not an Excel workbook. Open it in your spreadsheet program and save it as an Excel workbook (.xlsx).</source>
        <translation>Jde o soubor OpenDocument (například .ods), ne o sešit Excelu. Otevřete jej v tabulkovém procesoru a uložte jej jako sešit Excelu (.xlsx).</translation>
    </message>
    <message>
        <source>It is a zip archive but holds no Excel workbook. Save the data from your spreadsheet program as an Excel workbook (.xlsx).</source>
        <translation>Jde o archiv zip, který však neobsahuje sešit Excelu. Uložte data z tabulkového procesoru jako sešit Excelu (.xlsx).</translation>
    </message>
    <message>
        <source>Its part %1 cannot be read. %2</source>
        <translation>Jeho část %1 nelze přečíst. %2</translation>
    </message>
    <message>
        <source>The workbook has no sheets.</source>
        <translation>Sešit nemá žádné listy.</translation>
    </message>
    <message>
        <source>The file is damaged: the list of the workbook&apos;s sheets (%1) is missing.</source>
        <translation>Soubor je poškozený: chybí seznam listů sešitu (%1).</translation>
    </message>
    <message>
        <source>The workbook has no worksheet, only other kinds of sheets.</source>
        <translation>Sešit neobsahuje žádný pracovní list, jen jiné druhy listů.</translation>
    </message>
    <message>
        <source>The file is damaged: its shared texts (%1) are missing.</source>
        <translation>Soubor je poškozený: chybí jeho sdílené texty (%1).</translation>
    </message>
    <message>
        <source>The file is damaged: the sheet “%1” (%2) is missing.</source>
        <translation>Soubor je poškozený: chybí list „%1“ (%2).</translation>
    </message>
    <message>
        <source>Reading was cancelled.</source>
        <translation>Načítání bylo zrušeno.</translation>
    </message>
    <message>
        <source>The sheet “%1” (%2) cannot be read. %3</source>
        <translation>List „%1“ (%2) nelze přečíst. %3</translation>
    </message>
    <message>
        <source>An input workbook is an .xlsx file with a header in row 1, the patient IDs in column A from row 2 and each patient&apos;s HbA1c values (mmol/mol) from column B onward.</source>
        <translation>Vstupní sešit je soubor .xlsx se záhlavím v řádku 1, ID pacientů ve sloupci A od řádku 2 a hodnotami HbA1c každého pacienta (mmol/mol) od sloupce B dále.</translation>
    </message>
    <message>
        <source>Opening “%1” was cancelled.</source>
        <translation>Otevírání „%1“ bylo zrušeno.</translation>
    </message>
    <message>
        <source>Cannot open “%1”. %2 %3</source>
        <translation>„%1“ nelze otevřít. %2 %3</translation>
    </message>
    <message>
        <source>“%1” holds no patients: cell A2 of its sheet “%2” holds no patient ID. %3</source>
        <translation>„%1“ neobsahuje žádné pacienty: buňka A2 jeho listu „%2“ neobsahuje ID pacienta. %3</translation>
    </message>
    <message>
        <source>Could not save the workbook: %1</source>
        <translation>Sešit nelze uložit: %1</translation>
    </message>
    <message>
        <source>Could not save &quot;%1&quot;: %2</source>
        <translation>„%1“ nelze uložit: %2</translation>
    </message>
    <message>
        <source>cell %1 of sheet &quot;%2&quot;: %3</source>
        <translation>buňka %1 listu „%2“: %3</translation>
    </message>
    <message>
        <source>a cell was written before any sheet was added.</source>
        <translation>buňka byla zapsána dříve, než byl přidán jakýkoli list.</translation>
    </message>
    <message>
        <source>the cell in row %1, column %2 lies outside a sheet, which holds %3 rows and %4 columns.</source>
        <translation>buňka v řádku %1, sloupci %2 leží mimo list, který má %3 řádků a %4 sloupců.</translation>
    </message>
    <message>
        <source>the cell lies above a row already written (sheets are written top to bottom).</source>
        <translation>buňka leží nad již zapsaným řádkem (listy se zapisují shora dolů).</translation>
    </message>
    <message>
        <source>the type of a chart cannot change once it has data.</source>
        <translation>typ grafu nelze změnit, jakmile graf obsahuje data.</translation>
    </message>
    <message>
        <source>a chart series refers to a sheet that is not part of the workbook.</source>
        <translation>datová řada grafu odkazuje na list, který není součástí sešitu.</translation>
    </message>
    <message>
        <source>a chart series needs a range of at least one cell inside the sheet.</source>
        <translation>datová řada grafu potřebuje oblast alespoň jedné buňky uvnitř listu.</translation>
    </message>
    <message>
        <source>a chart holds at most %1 series.</source>
        <translation>graf pojme nejvýše %1 datových řad.</translation>
    </message>
    <message>
        <source>the chart could not be created.</source>
        <translation>graf nelze vytvořit.</translation>
    </message>
    <message>
        <source>a chart series could not be added.</source>
        <translation>datovou řadu grafu nelze přidat.</translation>
    </message>
    <message>
        <source>it is a folder.</source>
        <translation>jde o složku.</translation>
    </message>
    <message>
        <source>the file is read-only (%1).</source>
        <translation>soubor je jen pro čtení (%1).</translation>
    </message>
    <message>
        <source>the folder &quot;%1&quot; does not exist.</source>
        <translation>složka „%1“ neexistuje.</translation>
    </message>
    <message>
        <source>there is no permission to write in the folder &quot;%1&quot;.</source>
        <translation>chybí oprávnění k zápisu do složky „%1“.</translation>
    </message>
    <message>
        <source>the folder &quot;%1&quot; is on a read-only file system.</source>
        <translation>složka „%1“ je na souborovém systému jen pro čtení.</translation>
    </message>
    <message>
        <source>the temporary file in &quot;%1&quot; could not be created (%2).</source>
        <translation>dočasný soubor ve složce „%1“ nelze vytvořit (%2).</translation>
    </message>
    <message>
        <source>no unused name for a temporary file was found in &quot;%1&quot;.</source>
        <translation>ve složce „%1“ se nenašel volný název pro dočasný soubor.</translation>
    </message>
    <message>
        <source>the permissions of the temporary file could not be set (%1).</source>
        <translation>oprávnění dočasného souboru nelze nastavit (%1).</translation>
    </message>
    <message>
        <source>the chart on sheet &quot;%1&quot; could not be placed: %2</source>
        <translation>graf na listu „%1“ nelze umístit: %2</translation>
    </message>
    <message>
        <source>no file name was given.</source>
        <translation>nebyl zadán název souboru.</translation>
    </message>
    <message>
        <source>sheet &quot;%1&quot;: %2</source>
        <translation>list „%1“: %2</translation>
    </message>
    <message>
        <source>sheet &quot;%1&quot; could not be added (%2).</source>
        <translation>list „%1“ nelze přidat (%2).</translation>
    </message>
    <message>
        <source>a chart needs a positive width and height.</source>
        <translation>graf musí mít kladnou šířku i výšku.</translation>
    </message>
    <message>
        <source>the workbook was already saved.</source>
        <translation>sešit již byl uložen.</translation>
    </message>
    <message>
        <source>the file could not be written to disk (%1).</source>
        <translation>soubor nelze zapsat na disk (%1).</translation>
    </message>
    <message>
        <source>the finished file could not be given a name (%1).</source>
        <translation>hotový soubor nelze pojmenovat (%1).</translation>
    </message>
    <message>
        <source>no unused name for a temporary file was found.</source>
        <translation>nenašel se volný název pro dočasný soubor.</translation>
    </message>
    <message>
        <source>the file could not be replaced (%1).</source>
        <translation>soubor nelze nahradit (%1).</translation>
    </message>
    <message>
        <source>Could not save &quot;%1&quot;: a sheet holds at most %2 values per patient, and the longest series has %3.</source>
        <translation>„%1“ nelze uložit: list pojme nejvýše %2 hodnot na pacienta a nejdelší řada jich má %3.</translation>
    </message>
    <message>
        <source>It is not a shared strings part.</source>
        <translation>Nejde o část se sdílenými texty.</translation>
    </message>
    <message>
        <source>Its XML nests elements more than %1 levels deep.</source>
        <translation>Jeho XML vnořuje prvky hlouběji než do %1 úrovní.</translation>
    </message>
    <message>
        <source>It holds more text than this program can keep.</source>
        <translation>Obsahuje více textu, než tento program dokáže uchovat.</translation>
    </message>
    <message>
        <source>A shared text is longer than 4 MB, far beyond what spreadsheet programs write.</source>
        <translation>Jeden sdílený text je delší než 4 MB, což daleko přesahuje to, co tabulkové procesory zapisují.</translation>
    </message>
    <message>
        <source>It is not a worksheet (its top element is “%1”).</source>
        <translation>Nejde o pracovní list (jeho kořenový prvek je „%1“).</translation>
    </message>
    <message>
        <source>A cell holds more than 4 MB of text, far beyond what spreadsheet programs write.</source>
        <translation>Buňka obsahuje více než 4 MB textu, což daleko přesahuje to, co tabulkové procesory zapisují.</translation>
    </message>
    <message>
        <source>The row number “%1” is not valid.</source>
        <translation>Číslo řádku „%1“ není platné.</translation>
    </message>
    <message>
        <source>The row number “%1” lies beyond row 1,048,576, the last row a sheet can have.</source>
        <translation>Číslo řádku „%1“ leží za řádkem 1 048 576, posledním řádkem, který list může mít.</translation>
    </message>
    <message>
        <source>Its rows run past row 1,048,576, the last row a sheet can have.</source>
        <translation>Jeho řádky sahají za řádek 1 048 576, poslední řádek, který list může mít.</translation>
    </message>
    <message>
        <source>The cell reference “%1” is not valid.</source>
        <translation>Odkaz na buňku „%1“ není platný.</translation>
    </message>
    <message>
        <source>The cell reference “%1” lies beyond the last row (1,048,576) or the last column (XFD, 16,384) a sheet can have.</source>
        <translation>Odkaz na buňku „%1“ leží za posledním řádkem (1 048 576) nebo za posledním sloupcem (XFD, 16 384), které list může mít.</translation>
    </message>
    <message>
        <source>The cells of row %1 run past column XFD (16,384), the last column a sheet can have.</source>
        <translation>Buňky řádku %1 sahají za sloupec XFD (16 384), poslední sloupec, který list může mít.</translation>
    </message>
    <message>
        <source>It holds more cells than this program can keep.</source>
        <translation>Obsahuje více buněk, než tento program dokáže uchovat.</translation>
    </message>
    <message>
        <source>A cell refers to shared text “%1”, which is not a number.</source>
        <translation>Buňka odkazuje na sdílený text „%1“, což není číslo.</translation>
    </message>
    <message>
        <source>A cell refers to shared text number %1, but the workbook holds only %2 shared texts.</source>
        <translation>Buňka odkazuje na sdílený text číslo %1, ale sešit obsahuje jen %2 sdílených textů.</translation>
    </message>
    <message>
        <source>Saving &quot;%1&quot; was cancelled; no file was written.</source>
        <translation>Ukládání „%1“ bylo zrušeno; žádný soubor nebyl zapsán.</translation>
    </message>
    <message>
        <source>Could not save &quot;%1&quot;: there are %2 patients but %3 sets of results.</source>
        <translation>„%1“ nelze uložit: pacientů je %2, ale sad výsledků %3.</translation>
    </message>
    <message>
        <source>Could not save &quot;%1&quot;: a sheet holds at most %2 patients, and there are %3.</source>
        <translation>„%1“ nelze uložit: list pojme nejvýše %2 pacientů a pacientů je %3.</translation>
    </message>
    <message>
        <source>It contains a document type declaration (DOCTYPE), which no workbook needs; such files are refused because they can hide entity attacks.</source>
        <translation>Obsahuje deklaraci typu dokumentu (DOCTYPE), kterou žádný sešit nepotřebuje; takové soubory se odmítají, protože mohou skrývat útoky pomocí entit.</translation>
    </message>
    <message>
        <source>It declares XML entities, which no workbook needs; refused.</source>
        <translation>Deklaruje entity XML, které žádný sešit nepotřebuje; odmítnuto.</translation>
    </message>
    <message>
        <source>There is not enough memory to read it.</source>
        <translation>K jeho načtení není dost paměti.</translation>
    </message>
    <message>
        <source>Its XML is not well-formed: %1 (line %2, column %3).</source>
        <translation>Jeho XML není správně utvořené: %1 (řádek %2, sloupec %3).</translation>
    </message>
    <message>
        <source>The file is damaged: a part of it fails its checksum (CRC error).</source>
        <translation>Soubor je poškozený: jedna jeho část neodpovídá kontrolnímu součtu (chyba CRC).</translation>
    </message>
    <message>
        <source>The file is damaged or incomplete: %1.</source>
        <translation>Soubor je poškozený nebo neúplný: %1.</translation>
    </message>
    <message>
        <source>A part of the file inflates to more than %1 MB; it is refused as a possible zip bomb.</source>
        <translation>Část souboru se rozbalí na více než %1 MB; odmítá se jako možná zip bomba.</translation>
    </message>
    <message>
        <source>A part of the file inflates to more than %1 times its compressed size; it is refused as a possible zip bomb.</source>
        <translation>Část souboru se rozbalí na více než %1násobek své komprimované velikosti; odmítá se jako možná zip bomba.</translation>
    </message>
    <message>
        <source>The file is damaged or incomplete: its zip container cannot be read (%1).</source>
        <translation>Soubor je poškozený nebo neúplný: jeho kontejner zip nelze přečíst (%1).</translation>
    </message>
    <message>
        <source>The file is damaged: a part of it cannot be found.</source>
        <translation>Soubor je poškozený: jednu jeho část nelze najít.</translation>
    </message>
    <message>
        <source>A part of the file would inflate to more than %1 MB; it is refused as a possible zip bomb.</source>
        <translation>Část souboru by se rozbalila na více než %1 MB; odmítá se jako možná zip bomba.</translation>
    </message>
    <message>
        <source>The file is encrypted. Remove its password in your spreadsheet program and save it again.</source>
        <translation>Soubor je zašifrovaný. Odstraňte v tabulkovém procesoru jeho heslo a uložte jej znovu.</translation>
    </message>
    <message>
        <source>The file uses a compression method this program cannot read. Save it again from your spreadsheet program as an Excel workbook (.xlsx).</source>
        <translation>Soubor používá metodu komprese, kterou tento program neumí přečíst. Uložte jej znovu z tabulkového procesoru jako sešit Excelu (.xlsx).</translation>
    </message>
    <message>
        <source>it is not a regular file.</source>
        <translation>nejde o běžný soubor.</translation>
    </message>
    <message>
        <source>Its content is not what this part should hold.</source>
        <translation>Obsah této části neodpovídá tomu, co má obsahovat.</translation>
    </message>
    <message>
        <source>the cells of a row were not given from left to right.</source>
        <translation>buňky řádku nebyly zadány zleva doprava.</translation>
    </message>
    <message>
        <source>the text is longer than the %1 characters a cell holds.</source>
        <translation>text je delší než %1 znaků, které buňka pojme.</translation>
    </message>
    <message>
        <source>the name is not one a sheet can have.</source>
        <translation>takový název list mít nemůže.</translation>
    </message>
    <message>
        <source>a column width must lie between 0 and 255.</source>
        <translation>šířka sloupce musí ležet mezi 0 a 255.</translation>
    </message>
    <message>
        <source>The sheet “%1” of “%2” holds one HbA1c measurement per row, as a laboratory exports it, not one patient per row. Import it with File &gt; Import laboratory export.</source>
        <translation>List „%1“ souboru „%2“ obsahuje jedno měření HbA1c na řádek, jak je exportuje laboratoř, ne jednoho pacienta na řádek. Importujte jej příkazem Soubor &gt; Importovat laboratorní export.</translation>
    </message>
    <message>
        <source>Cannot open “%1”. %2</source>
        <translation>„%1“ nelze otevřít. %2</translation>
    </message>
    <message>
        <source>It is not a styles part.</source>
        <translation>Nejde o část se styly.</translation>
    </message>
</context>
</TS>
