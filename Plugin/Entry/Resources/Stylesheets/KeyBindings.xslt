<?xml version="1.0" encoding="UTF-8"?>
<!-- Shows a saved key-bindings document in a web browser: one table row per
     binding, with its category, topic, command and key. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="UTF-8" indent="yes"/>

  <xsl:template match="/">
    <html>
      <head>
        <meta charset="UTF-8"/>
        <title>Key Bindings</title>
        <style type="text/css">
          body { background: #272a2b; color: #ffffff; font-family: "Bitstream Vera Sans", "DejaVu Sans", sans-serif; font-size: 13px; margin: 24px; }
          h1 { font-size: 18px; font-weight: bold; margin: 0 0 16px 0; }
          table { border-collapse: collapse; }
          th { background: #131415; color: #c0c0c0; text-align: left; font-weight: bold; padding: 6px 14px; }
          td { padding: 5px 14px; border-top: 1px solid #1d1f20; }
          tr.first td { border-top: 2px solid #11cfff; }
          td.key { font-family: "Bitstream Vera Sans Mono", "DejaVu Sans Mono", monospace; color: #11cfff; }
        </style>
      </head>
      <body>
        <h1>Key Bindings</h1>
        <table>
          <tr>
            <th>Category</th>
            <th>Topic</th>
            <th>Command</th>
            <th>Key</th>
          </tr>
          <xsl:apply-templates select="/KeyboardBindings/Categories/Category"/>
        </table>
      </body>
    </html>
  </xsl:template>

  <xsl:template match="Category">
    <xsl:variable name="identifier" select="Identifier"/>
    <xsl:for-each select="KeyBindings/KeyBinding">
      <tr>
        <xsl:if test="position() = 1">
          <xsl:attribute name="class">first</xsl:attribute>
        </xsl:if>
        <td><xsl:value-of select="$identifier"/></td>
        <td><xsl:value-of select="Topic"/></td>
        <td><xsl:value-of select="Binding"/></td>
        <td class="key"><xsl:value-of select="Key"/></td>
      </tr>
    </xsl:for-each>
  </xsl:template>
</xsl:stylesheet>
