<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>Widget</name>
    <message>
        <source>LayoutSave</source>
        <translation>另存</translation>
    </message>
</context>
</TS>
