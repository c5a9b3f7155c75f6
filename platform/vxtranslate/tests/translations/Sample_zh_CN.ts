<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>Widget</name>
    <message>
        <source>LayoutSave</source>
        <translation>保存布局</translation>
    </message>
</context>
<context>
    <name>Dialog</name>
    <message>
        <source>LayoutSave</source>
        <translation>保存</translation>
    </message>
</context>
</TS>
